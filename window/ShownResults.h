#pragma once

#include <QString>
#include <string>

class QAction;
class TForm1;

// What the commands that work on the shown results (export, print) share.

// The path of the results file the view shows (or of the document shown in
// its place); empty when none is chosen.
std::string ShownResultsFile(TForm1& form);
// Its name, as the caption label shows it.
QString ShownResultsName(TForm1& form);

// Adds `action` to the window (its shortcut works wherever the focus is) and
// to the results view's context menu, enabled while a results file is chosen
// or a document is shown in its place.
void OfferForShownResults(TForm1& form, QAction* action);
