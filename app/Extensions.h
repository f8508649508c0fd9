#pragma once

class TForm1;

// What the window offers besides its own behaviour, attached from outside
// once the window is built and its settings restored: names for assistive
// technologies, files dropped on it, find, export and print on the shown
// results (also in the view's context menu, in that order), the shown
// file and folder followed on disk (Reload and Follow changes after them in
// that menu), the encoding the shown file is read in (the Encoding submenu),
// the gap column (Show gaps), and the folder's season standings (Season
// standings and its options, last). Each part is owned by the window.
void AttachExtensions(TForm1& form);
