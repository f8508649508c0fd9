#include "controls/QelRichEdit.h"

TQelRichEdit::TQelRichEdit(QWidget* parent)
    : TRichEdit(parent)
{
}

void TQelRichEdit::WMKeyDown(std::uint16_t& key, TShiftState shift)
{
    TRichEdit::WMKeyDown(key, shift);
    // The key as the handlers left it: one that was set to 0 toggles nothing.
    // Modifiers and auto-repeat are not looked at.
    if (key == VK_INSERT)
        m_insertMode = !m_insertMode;
}

void TQelRichEdit::WMChar(char32_t& key)
{
    RichEditDocument& doc = Document();
    // Overwrite: take the character after the caret into the selection, so
    // the typed one replaces it. At the end of the text there is none.
    if (key >= 32 && doc.SelLength() == 0 && !m_insertMode && !ReadOnly()) {
        doc.SetSelection(doc.SelStart(), doc.SelStart() + 1);
        ScrollCaretIntoView();
    }
    // A selected carriage return alone is half a line break: type before it
    // instead of splitting the break.
    if (doc.SelLength() == 1 && doc.Text()[static_cast<std::size_t>(doc.SelStart())] == '\r') {
        doc.SetSelection(doc.SelStart(), doc.SelStart());
        ScrollCaretIntoView();
    }
    TRichEdit::WMChar(key);
}

void TQelRichEdit::WMPaint(QPaintEvent* event)
{
    TRichEdit::WMPaint(event);
    hideCaretIfInvisible();
}

void TQelRichEdit::WMSetFocus(Qt::FocusReason reason)
{
    TRichEdit::WMSetFocus(reason);
    hideCaretIfInvisible();
}

void TQelRichEdit::WMNCHitTest(QPoint point)
{
    TRichEdit::WMNCHitTest(point);
    hideCaretIfInvisible();
}

void TQelRichEdit::hideCaretIfInvisible()
{
    // Never balanced by a show: only the control's own caret handling brings
    // the caret back.
    if (!m_caretVisible)
        HideCaret();
}
