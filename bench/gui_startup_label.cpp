// The minimal Qt window with one label that bench_gui_startup starts for
// comparison; see there.
#define MINIMAL_WINDOW
#define MINIMAL_WINDOW_TEXT
#include "gui_startup.cpp"
