// The minimal Qt window that bench_gui_startup starts for comparison; see there.
#define MINIMAL_WINDOW
#include "gui_startup.cpp"
