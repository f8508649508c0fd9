/*
 * Captures and restores the results view's selection and scroll position around a rewrite of its
 * text, keeping the view pinned to its end if it was there.
 */
#include "window/ViewPlace.h"

#include "controls/QelRichEdit.h"
#include "platform/core/RichEditDocument.h"

#include <QScrollBar>
#include <climits>

ViewPlace PlaceOf(const TQelRichEdit& view)
{
    const RichEditDocument& doc = view.Document();
    ViewPlace p;
    p.scroll = view.ScrollPosition();
    const QScrollBar* bar = view.verticalScrollBar();
    // A view with nothing to scroll (maximum 0) does not count as at its end.
    p.atEnd = bar->maximum() > 0 && bar->value() >= bar->maximum();
    p.selStart = doc.SelStart();
    p.selEnd = doc.SelEnd();
    p.caretAtEnd = doc.SelLength() == 0 && doc.SelStart() == doc.Length();
    return p;
}

void RestorePlace(TQelRichEdit& view, const ViewPlace& p)
{
    RichEditDocument& doc = view.Document();
    if (p.caretAtEnd)
        doc.SetSelection(doc.Length(), doc.Length());
    else
        doc.SetSelection(p.selStart, p.selEnd);
    // INT_MAX asks for the furthest position, so a view at its last line follows longer new text.
    view.SetScrollPosition({p.scroll.x(), p.atEnd ? INT_MAX : p.scroll.y()});
}
