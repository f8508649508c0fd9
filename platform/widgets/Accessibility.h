#pragma once

#include <functional>

class QAccessibleEvent;
class QWidget;
class TRichEdit;

// Assistive technologies (screen readers, magnifiers) see the controls
// through Qt's accessibility interfaces. Qt describes its own widgets; these
// describe the platform's: a form is a window, a label reads as its caption,
// the status bar as its text, and a rich edit as multi-line text with its
// caret and selection.

// Makes the descriptions known to Qt; the application's start-up calls it.
void InstallAccessibility();

// Tells assistive technologies that a label's caption or the status bar's
// text changed.
void AccessibleNameChanged(QWidget* control);

// Tells assistive technologies what changed in a rich edit (its text, caret
// or selection) since they were last told.
void AccessibleTextChanged(TRichEdit* view);

// Where the events go: to the desktop's assistive technologies while one
// listens. Tests install a sink that receives every event instead (no
// assistive technology listens there); an empty sink restores the desktop.
// Returns the previous sink.
using AccessibleEventSink = std::function<void(QAccessibleEvent& event)>;
AccessibleEventSink SetAccessibleEventSink(AccessibleEventSink sink);
bool AccessibleEventsWanted();
void SendAccessibleEvent(QAccessibleEvent& event);
