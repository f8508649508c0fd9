#pragma once

#include "platform/widgets/RichEdit.h"

// The results view: the rich edit with a switch for its caret and an
// overwrite mode toggled by the Insert key.
class TQelRichEdit final : public TRichEdit {
    Q_OBJECT

public:
    explicit TQelRichEdit(QWidget* parent = nullptr);

    // False: after each paint, focus gain and hit test the caret is hidden.
    // Read afresh at every message; writing it changes nothing at once.
    bool CaretVisible() const { return m_caretVisible; }
    void SetCaretVisible(bool value) { m_caretVisible = value; }

    // False: a typed printable character overwrites the character after the
    // caret. Read afresh at every message; the Insert key inverts it.
    bool InsertMode() const { return m_insertMode; }
    void SetInsertMode(bool value) { m_insertMode = value; }

protected:
    void WMKeyDown(std::uint16_t& key, TShiftState shift) override;
    void WMChar(char32_t& key) override;
    void WMPaint(QPaintEvent* event) override;
    void WMSetFocus(Qt::FocusReason reason) override;
    void WMNCHitTest(QPoint point) override;

private:
    void hideCaretIfInvisible();

    bool m_caretVisible = true;
    bool m_insertMode = true;
};
