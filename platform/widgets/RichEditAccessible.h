#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <cstdint>
#include <vector>

class TRichEdit;

// The rich edit as assistive technologies see it: multi-line text, read-only
// while the control is, exposing its whole text, the caret, the selection,
// where each character is drawn, and each character's colour and style.
// Offsets count characters of the text as exposed, in which a line break
// (CR LF, two positions of the document) is one "\n".
class RichEditAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit RichEditAccessible(TRichEdit* view);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // --- QAccessibleTextInterface -----------------------------------------
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Sends the events for what changed (text, selection, caret) since the
    // last call or since this description was made.
    void NotifyChanges();

private:
    TRichEdit* view() const;
    // The exposed text and line table follow the document's revision.
    void refresh() const;
    int offsetOf(int position) const;
    int positionOf(int offset) const;
    void select(int anchor, int caret);

    mutable std::uint64_t m_revision = ~std::uint64_t {0};
    mutable QString m_text;
    mutable std::vector<int> m_twoUnits; // positions of the characters outside the Basic Multilingual Plane
    mutable std::vector<int> m_lineStarts; // document positions

    // What assistive technologies were last told.
    QString m_toldText;
    int m_toldCaret = 0;
    int m_toldSelectionStart = 0;
    int m_toldSelectionEnd = 0;
};
