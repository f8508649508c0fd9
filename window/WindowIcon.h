#pragma once

#include <QIcon>

// The program's icon for its window and task bar entry, at the sizes desktops
// ask for. It is read from PNG pictures compiled into the program, as PNG:
// an SVG would need the SVG engine and its library loaded before the window
// can show, for a picture the window does not draw itself.
QIcon WindowIcon();

// Gives the program's windows that icon once the first window has been
// painted and handed to the window system: the first frame does not show
// it, and its five sizes were a twentieth of the work before that frame.
// Call once, before the first window shows.
void SetWindowIconOncePainted();
