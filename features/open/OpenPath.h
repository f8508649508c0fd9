#pragma once

#include <string>

class TForm1;

// Opening a file or folder named from outside the window: on the command
// line, or dropped on it. The path (relative to the current folder, or
// absolute) is applied as a restored file or folder is: the file list's
// FileName is set to it, so the browsing controls move with the same
// notifications as for a user's choice, and a file is named and shown, a
// folder's first file likewise.

// Why the window can't show `path`, or an empty text when it can: the path
// must name a folder that can be entered, or a readable results file that
// the file list would list (its mask, no hidden name).
std::string OpenPathProblem(const TForm1& form, const std::string& path);

// Shows `path` in the window. A path that can't be shown is reported once in
// the error box and changes nothing; an error of the shown file itself (an
// invalid time field) is reported as for a user's choice.
void OpenPath(TForm1& form, const std::string& path);
