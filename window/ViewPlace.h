#pragma once

#include <QPoint>

class TQelRichEdit;

// Where the user is in the results view: what a feature that writes the view
// again (following the file, the season's standings) keeps across the write.
struct ViewPlace {
    QPoint scroll;
    bool atEnd = false; // scrolled to the last line
    int selStart = 0;
    int selEnd = 0;
    bool caretAtEnd = false; // nothing selected, the caret after the text, as a read leaves it
    bool operator==(const ViewPlace&) const = default;
};

ViewPlace PlaceOf(const TQelRichEdit& view);
// Positions past the new text's end are clamped to it; a view that was at its
// last line, or a caret that was after the text, stays there.
void RestorePlace(TQelRichEdit& view, const ViewPlace& place);
