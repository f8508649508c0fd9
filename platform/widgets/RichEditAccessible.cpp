/*
 * Presents a TRichEdit to Qt's accessibility layer as editable text, exposing a UTF-16 copy of the
 * document whose offsets differ from document positions. refresh rebuilds that copy, the
 * line-start table and the list of characters outside the Basic Multilingual Plane whenever the
 * document's revision changes, and the offset queries call it first. offsetOf and positionOf
 * convert in the two directions, and the selection, caret, geometry and attribute methods go
 * through them. NotifyChanges compares the current text, caret and selection with what was last
 * reported and sends events only for the differences.
 */
#include "platform/widgets/RichEditAccessible.h"

#include "platform/widgets/Accessibility.h"
#include "platform/widgets/RichEdit.h"
#include "platform/widgets/SystemPalette.h"

#include <QFontInfo>
#include <QScrollBar>
#include <algorithm>

// Records the starting text, caret and selection as already told, so the first NotifyChanges
// reports only what changes after construction.
RichEditAccessible::RichEditAccessible(TRichEdit* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
    refresh();
    m_toldText = m_text;

    m_toldCaret = cursorPosition();
    selection(0, &m_toldSelectionStart, &m_toldSelectionEnd);
}

TRichEdit* RichEditAccessible::view() const
{
    return static_cast<TRichEdit*>(widget());
}

QAccessible::State RichEditAccessible::state() const
{
    // Read-only and editable are always opposite, following the control's ReadOnly flag;
    // multi-line and selectable text are set whatever the control's state.
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.selectableText = true;
    s.readOnly = view()->ReadOnly();
    s.editable = !view()->ReadOnly();
    return s;
}

QString RichEditAccessible::text(QAccessible::Text t) const
{
    // Only the Value text comes from the document, refreshed first so it matches the offsets the
    // text interface reports; every other kind of text comes from the widget base.
    if (t == QAccessible::Value) {
        refresh();
        return m_text;
    }
    return QAccessibleWidget::text(t);
}

void* RichEditAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Handing out this object as its text interface is what lets Qt reach the offset-based methods
    // below; other interfaces go to the base.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void RichEditAccessible::refresh() const
{
    const RichEditDocument& doc = view()->Document();
    // Rebuilding is skipped while the revision is unchanged, which keeps the repeated refresh
    // calls made by offsetOf during positionOf's search cheap.
    if (m_revision == doc.Revision())
        return;
    m_revision = doc.Revision();
    m_lineStarts = doc.LineStarts();
    m_twoUnits.clear();
    const std::u32string& characters = doc.Text();
    m_text.clear();
    m_text.reserve(static_cast<qsizetype>(characters.size()));
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        // A CR directly followed by LF becomes one '\n' and both are consumed: "ab\r\ncd" becomes
        // "ab\ncd", five units for six positions.
        if (c == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n') {
            m_text.append(u'\n');
            ++i;
        } else if (c == U'\r' || c == U'\n') {
            // Not a line break in the view: shown as its picture, so it never
            // reads as one.
            m_text.append(QChar(c == U'\r' ? 0x240D : 0x240A));
        } else if (c > 0xFFFF) {
            // Stores the document position, not the offset, of each character appended as a
            // surrogate pair; i only grows, so the list stays sorted for offsetOf's lower_bound.
            m_twoUnits.push_back(static_cast<int>(i));
            const char32_t pair[] = {c};
            m_text.append(QString::fromUcs4(pair, 1));
        } else {
            m_text.append(QChar(static_cast<char16_t>(c)));
        }
    }
}

int RichEditAccessible::offsetOf(int position) const
{
    refresh();
    // Positions past the document are clamped to its length, which maps to the offset just past
    // the text.
    position = std::clamp(position, 0, view()->Document().Length());
    const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
    const int line = static_cast<int>(next - m_lineStarts.begin()) - 1;
    // Between the CR and the LF of a break: the break itself.
    if (next != m_lineStarts.end() && position > *next - 2)
        position = *next - 2;
    // Each break before the position is one unit here and two positions in
    // the document; each character outside the Basic Multilingual Plane is
    // two units here and one position there.
    const auto wide = std::lower_bound(m_twoUnits.begin(), m_twoUnits.end(), position) - m_twoUnits.begin();
    // Worked through with "ab\r\ncd" and line starts {0,4}: position 5 has no later start, so line
    // is 1 and the offset is 5 - 1 + 0 = 4, the 'd' of "ab\ncd"; position 3, between CR and LF,
    // sees next at 4, moves to 2 and gives offset 2.
    return position - line + static_cast<int>(wide);
}

int RichEditAccessible::positionOf(int offset) const
{
    refresh();
    // Offsets are clamped to the range from 0 to the exposed text's size.
    offset = std::clamp(offset, 0, static_cast<int>(m_text.size()));
    // The first position at or after the offset: offsets grow with positions,
    // and a position inside a line break is never one to stand at.
    int first = 0;
    // Searches positions 0 through Length inclusive: first is the lowest candidate still open and
    // count how many remain. With "ab\r\ncd", offsetOf(2) and offsetOf(3) are both 2 and
    // offsetOf(4) is 3, so offset 3 gives position 4, never 3 inside the break.
    int count = view()->Document().Length() + 1;
    while (count > 0) {
        const int half = count / 2;
        const int mid = first + half;
        if (offsetOf(mid) < offset) {
            first = mid + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

void RichEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const RichEditDocument& doc = view()->Document();
    // Only index 0 exists, and an empty selection is reported as 0,0 rather than as the caret's
    // offset.
    if (selectionIndex != 0 || doc.SelLength() == 0) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = offsetOf(doc.SelStart());
    *endOffset = offsetOf(doc.SelEnd());
}

int RichEditAccessible::selectionCount() const
{
    return view()->Document().SelLength() > 0 ? 1 : 0;
}

void RichEditAccessible::select(int anchor, int caret)
{
    RichEditDocument& doc = view()->Document();
    // The order is normalised, so which end was the anchor is lost: select(5, 2) selects positions
    // 2 to 5. The view then scrolls to show the caret.
    doc.SetSelection(std::min(anchor, caret), std::max(anchor, caret));
    view()->ScrollCaretIntoView();
}

void RichEditAccessible::addSelection(int startOffset, int endOffset)
{
    // One selection only, as in the control.
    setSelection(0, startOffset, endOffset);
}

void RichEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0 && selectionCount() > 0) {
        // Collapses the selection onto the caret rather than deleting text; with nothing selected,
        // or another index, nothing happens.
        const int caret = view()->CaretPosition();
        select(caret, caret);
    }
}

void RichEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Other indices are ignored, as the control has a single selection.
    if (selectionIndex == 0)
        select(positionOf(startOffset), positionOf(endOffset));
}

int RichEditAccessible::cursorPosition() const
{
    return offsetOf(view()->CaretPosition());
}

void RichEditAccessible::setCursorPosition(int position)
{
    // Any selection collapses to an empty one at the new caret.
    const int pos = positionOf(position);
    select(pos, pos);
}

QString RichEditAccessible::text(int startOffset, int endOffset) const
{
    refresh();
    const int size = static_cast<int>(m_text.size());
    // An end below zero or past the text means the end of the text; the start is then clamped into
    // the range up to that end, so a start after the end yields an empty string.
    if (endOffset < 0 || endOffset > size)
        endOffset = size; // -1: to the end
    startOffset = std::clamp(startOffset, 0, endOffset);
    return m_text.mid(startOffset, endOffset - startOffset);
}

int RichEditAccessible::characterCount() const
{
    refresh();
    return static_cast<int>(m_text.size());
}

QRect RichEditAccessible::characterRect(int offset) const
{
    // CharacterRect is in viewport coordinates; only the top-left corner is mapped to the screen,
    // the size is kept.
    const QRect cell = view()->CharacterRect(positionOf(offset));
    return QRect(view()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int RichEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const QWidget* viewport = view()->viewport();
    const QPoint local = viewport->mapFromGlobal(point);
    // Points outside the visible viewport give -1, no character.
    if (!viewport->rect().contains(local))
        return -1;
    // The character under the point, not the nearest gap between two.
    int pos = view()->PositionAt(local);
    // Steps back one when the point lies in the previous character's cell but not in the cell at
    // the position PositionAt returned, as when it picked the gap after the character under the
    // point.
    if (pos > 0 && !view()->CharacterRect(pos).contains(local) && view()->CharacterRect(pos - 1).contains(local))
        --pos;
    return offsetOf(pos);
}

void RichEditAccessible::scrollToSubstring(int startIndex, int)
{
    // Only the first character is brought into view; the end index is ignored.
    const QRect cell = view()->CharacterRect(positionOf(startIndex));
    const QRect area = view()->viewport()->rect();
    auto bring = [](QScrollBar* bar, int low, int high, int areaLow, int areaHigh) {
        // Each bar moves by the amount the cell sticks out: a cell whose top is 10 pixels above
        // the area lowers the vertical bar's value by 10. A cell sticking out on both sides is
        // aligned to the low edge.
        if (low < areaLow)
            bar->setValue(bar->value() + low - areaLow);
        else if (high > areaHigh)
            bar->setValue(bar->value() + high - areaHigh);
    };
    bring(view()->verticalScrollBar(), cell.top(), cell.bottom(), area.top(), area.bottom());
    bring(view()->horizontalScrollBar(), cell.left(), cell.right(), area.left(), area.right());
}

QString RichEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const RichEditDocument& doc = view()->Document();
    // Offsets outside the text give -1 for both bounds and no attributes.
    if (offset < 0 || offset >= characterCount()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const int pos = positionOf(offset);
    RichEditDocument::Run run;
    // Walks every run of the whole document and keeps the one holding pos; its bounds are then
    // turned into offsets.
    doc.ForEachRun(0, doc.Length(), [&](int from, int to, const CharAttributes& attributes) {
        if (from <= pos && pos < to)
            run = {from, to, attributes};
    });
    *startOffset = offsetOf(run.start);
    *endOffset = offsetOf(run.end);

    // The names and forms Qt's own text widgets use; the bridge to the
    // desktop's accessibility bus translates them.
    const TFont& font = view()->Font();
    QColor colour = ColorToQColor(run.attributes.color);
    // An automatic colour follows the control's font: clWindowText maps to the palette's text
    // colour, any other font colour is used as it is.
    if (run.attributes.autoColor)
        colour = font.Color == clWindowText ? view()->palette().color(QPalette::Text) : ColorToQColor(font.Color);
    // The background is the control's own colour for every run.
    const QColor background = ColorToQColor(view()->Color());
    auto rgb
        = [](const QColor& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); };
    const TFontStyles style = run.attributes.style;
    // Family and size come from the widget's font, the same for every run; only weight, slant,
    // lines and colour vary between runs.
    QString result = QStringLiteral("font-family:\"%1\";font-size:%2pt;")
                         .arg(QFontInfo(view()->font()).family())
                         .arg(QFontInfo(view()->font()).pointSizeF());
    result += QStringLiteral("font-weight:%1;").arg(style.Contains(TFontStyle::fsBold) ? 700 : 400);
    result += QStringLiteral("font-style:%1;").arg(style.Contains(TFontStyle::fsItalic) ? "italic" : "normal");
    if (style.Contains(TFontStyle::fsUnderline))
        result += QStringLiteral("text-underline-style:solid;text-underline-type:single;");
    if (style.Contains(TFontStyle::fsStrikeOut))
        result += QStringLiteral("text-line-through-type:single;");
    result += QStringLiteral("color:%1;background-color:%2;").arg(rgb(colour), rgb(background));
    return result;
}

void RichEditAccessible::NotifyChanges()
{
    refresh();
    if (m_text != m_toldText) {
        // Only the part that changed, so a reader need not take in the whole text again.
        const qsizetype oldSize = m_toldText.size();
        const qsizetype newSize = m_text.size();
        qsizetype prefix = 0;
        while (prefix < oldSize && prefix < newSize && m_toldText[prefix] == m_text[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // The suffix is bounded by what remains after the prefix in both strings, so the two never
        // overlap: old "abc" and new "abXc" give prefix 2 and suffix 1, reporting "" removed and
        // "X" inserted at offset 2.
        while (suffix < oldSize - prefix && suffix < newSize - prefix
            && m_toldText[oldSize - 1 - suffix] == m_text[newSize - 1 - suffix])
            ++suffix;
        QAccessibleTextUpdateEvent event(view(), static_cast<int>(prefix),
            m_toldText.mid(prefix, oldSize - prefix - suffix), m_text.mid(prefix, newSize - prefix - suffix));
        SendAccessibleEvent(event);
        m_toldText = m_text;
    }
    const int caret = cursorPosition();
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    // A selection change goes out carrying the caret; a separate cursor event is sent only when
    // the selection is unchanged and the caret moved.
    if (start != m_toldSelectionStart || end != m_toldSelectionEnd) {
        QAccessibleTextSelectionEvent event(view(), start, end);
        event.setCursorPosition(caret);
        SendAccessibleEvent(event);
    } else if (caret != m_toldCaret) {
        QAccessibleTextCursorEvent event(view(), caret);
        SendAccessibleEvent(event);
    }
    // The told state is updated whether or not an event was sent.
    m_toldCaret = caret;
    m_toldSelectionStart = start;
    m_toldSelectionEnd = end;
}
