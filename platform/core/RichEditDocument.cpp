/*
 * Keeps the rich edit's content as UTF-32 text with CR LF line breaks, beside a vector of
 * per-character indices into a table of interned attribute sets, along with the selection, the
 * insertion attributes and the ordered field starts. TTextAttributes and TRichEditStrings hold no
 * state of their own and reach the document's private members as friends. SetSelText is the only
 * path that changes text, and it keeps the line break count, the attribute indices and the field
 * starts in step with it. Every change ends in changed(), which bumps the revision and calls the
 * listener once until AcknowledgeChange.
 */
#include "platform/core/RichEditDocument.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Unicode.h"

#include <algorithm>

namespace {

// A CR LF pair takes two positions in the text and in every offset computed here.
constexpr int kLineBreak = 2;

std::uint64_t attributeKey(const CharAttributes& a)
{
    // autoColor lands at bit 40, the colour's 32 bits at bits 8..39 and the style bits in the low
    // byte, so equal attributes always give equal keys; keys stay distinct only while Bits() fits
    // in those 8 bits.
    return (static_cast<std::uint64_t>(a.autoColor) << 40)
        | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a.color)) << 8) | a.style.Bits();
}

bool isLineBreakAt(const std::u32string& text, std::size_t pos)
{
    // A lone CR, or a CR as the last character, is not a break; the size check keeps pos + 1
    // inside the text.
    return pos + 1 < text.size() && text[pos] == '\r' && text[pos + 1] == '\n';
}

} // namespace

// --- TTextAttributes -----------------------------------------------------------

void TTextAttributes::SetColor(TColor color)
{
    const bool automatic = color == clWindowText;
    // The colour is resolved at write time, so a later change of the colour scheme does not
    // recolour text already written; the automatic colour stores 0.
    const TColor resolved = automatic ? 0 : m_doc.ResolveColor(color);
    auto apply = [&](CharAttributes& a) {
        a.autoColor = automatic;
        a.color = resolved;
    };
    m_doc.modifySelectionAttributes(apply);
}

void TTextAttributes::SetStyle(TFontStyles style)
{
    m_doc.modifySelectionAttributes([&](CharAttributes& a) { a.style = style; });
}

void TTextAttributes::SetPitch(TFontPitch)
{
    // The request carries the pitch but marks no attribute as to be changed,
    // so nothing changes: the view's font is what keeps the columns fixed.
}

TColor TTextAttributes::Color() const
{
    const CharAttributes a = m_doc.selectionAttributes();
    return a.autoColor ? clWindowText : a.color;
}

TFontStyles TTextAttributes::Style() const
{
    return m_doc.selectionAttributes().style;
}

// --- TRichEditStrings ------------------------------------------------------------

int TRichEditStrings::Count() const
{
    const std::u32string& text = m_doc.m_text;
    // Examples: "" gives 0, "a\r\n" gives 1 break and an empty last line so 1, "a\r\nb" gives 1 +
    // 1 = 2.
    const bool lastLineEmpty = text.empty() || (text.size() >= 2 && isLineBreakAt(text, text.size() - 2));
    return lastLineEmpty ? m_doc.m_lineBreaks : m_doc.m_lineBreaks + 1;
}

std::u32string TRichEditStrings::Strings(int i) const
{
    // LineStarts rescans the whole text on every call. The end of a line that is not the last sits
    // two positions before the next start, which drops its CR LF.
    const std::vector<int> starts = m_doc.LineStarts();
    if (i < 0 || i >= static_cast<int>(starts.size()))
        return {};
    const int begin = starts[static_cast<std::size_t>(i)];
    const int end = i + 1 < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(i) + 1] - kLineBreak
                                                            : m_doc.Length();
    return m_doc.m_text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

int TRichEditStrings::Add(std::string_view s)
{
    return Add(FromUtf8(s));
}

int TRichEditStrings::Add(std::u32string_view s)
{
    const int index = Count();
    const std::u32string& text = m_doc.m_text;
    // The same test as Count. For "x" the insert is "\r\nS" and the index is 1; for "x\r\n" it is
    // "S\r\n" and the index is still 1.
    const bool lineExists = text.empty() || (text.size() >= 2 && isLineBreakAt(text, text.size() - 2));

    std::u32string insert;
    insert.reserve(s.size() + kLineBreak);
    if (lineExists) {
        insert.append(s);
        insert.append(U"\r\n");
    } else {
        insert.append(U"\r\n");
        insert.append(s);
    }
    // Either way the insertion point is the end of the text: line `index` is
    // the empty last line, or the last line holds characters and the break
    // goes after them.
    const int at = m_doc.Length();
    // When the caret already stands at the end, SetSelection returns early and the insertion
    // attributes stay as they were; otherwise it takes them from the last character.
    m_doc.SetSelection(at, at);
    m_doc.SetSelText(insert);
    // SetSelText cuts the text at the capacity, so a caret short of the expected end means part of
    // the line was dropped.
    if (m_doc.SelStart() != at + static_cast<int>(insert.size()))
        throw EOutOfResources::LineInsertion();
    return index;
}

// --- RichEditDocument ----------------------------------------------------------

RichEditDocument::RichEditDocument()
{
    resetAttributeTable();
}

void RichEditDocument::resetAttributeTable()
{
    // Entry 0 is always the default attributes, and m_lastInterned starts there, so intern finds
    // them at once.
    m_table.assign(1, CharAttributes {});
    m_index.clear();
    m_index.emplace(attributeKey(CharAttributes {}), 0);
    m_lastInterned = 0;
}

void RichEditDocument::Clear()
{
    m_text.clear();
    m_attr.clear();
    m_fieldStarts.clear();
    resetAttributeTable();
    m_lineBreaks = 0;
    m_selStart = m_selEnd = 0;
    m_insertion = CharAttributes {};
    m_modified = false;
    ++m_contentRevision;
    changed();
}

std::u32string RichEditDocument::SelText() const
{
    return m_text.substr(static_cast<std::size_t>(m_selStart), static_cast<std::size_t>(m_selEnd - m_selStart));
}

void RichEditDocument::SetSelText(std::string_view utf8)
{
    SetSelText(FromUtf8(utf8));
}

void RichEditDocument::SetSelText(std::u32string_view text)
{
    const int removed = m_selEnd - m_selStart;
    // Room is counted after the selection is removed, and a negative room becomes 0. Example:
    // Length 65535, an empty selection and "\r\n" give room 1 and take 1; the break check then
    // lowers take to 0.
    const int room = kCapacity - (Length() - removed);
    std::size_t take = std::min(text.size(), static_cast<std::size_t>(std::max(room, 0)));
    // A line break is stored whole or not at all.
    if (take > 0 && take < text.size() && text[take - 1] == '\r' && text[take] == '\n')
        --take;

    const auto start = static_cast<std::size_t>(m_selStart);
    const std::uint32_t attr = intern(m_insertion);
    // Keep the line break count without rescanning the text: a break can only
    // appear or vanish where the replaced range meets its neighbours.
    m_lineBreaks -= lineBreaksIn(m_selStart - 1, m_selEnd + 1);
    m_text.replace(start, static_cast<std::size_t>(removed), text.substr(0, take));
    m_lineBreaks += lineBreaksIn(m_selStart - 1, m_selStart + static_cast<int>(take) + 1);
    m_attr.erase(m_attr.begin() + static_cast<std::ptrdiff_t>(start),
        m_attr.begin() + static_cast<std::ptrdiff_t>(start + static_cast<std::size_t>(removed)));
    m_attr.insert(m_attr.begin() + static_cast<std::ptrdiff_t>(start), take, attr);
    // Field starts inside the replaced text go with it; those after it move
    // with the text. One at the insertion point stays before what is inserted.
    {
        // Starts equal to m_selStart are kept, as are starts at m_selEnd, which shift to the new
        // end; only starts strictly inside the range are erased.
        const auto first = std::upper_bound(m_fieldStarts.begin(), m_fieldStarts.end(), m_selStart);
        const auto last = std::lower_bound(first, m_fieldStarts.end(), m_selEnd);
        const auto kept = m_fieldStarts.erase(first, last);
        const int shift = static_cast<int>(take) - removed;
        for (auto it = kept; it != m_fieldStarts.end(); ++it)
            *it += shift;
        // After a removal, a start that was at m_selEnd shifts onto one at m_selStart; erasing the
        // copy keeps the list distinct.
        if (removed > 0 && kept != m_fieldStarts.end() && kept != m_fieldStarts.begin() && *(kept - 1) == *kept)
            m_fieldStarts.erase(kept);
    }

    // The selection collapses to a caret, and the insertion attributes stay those used for the
    // text just stored.
    m_selStart = m_selEnd = m_selStart + static_cast<int>(take);
    m_modified = true;
    ++m_contentRevision;
    changed();
}

void RichEditDocument::SetSelection(int start, int end)
{
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, 0, Length());
    if (start > end)
        std::swap(start, end);
    // An unchanged range neither touches the insertion attributes nor calls changed().
    if (start == m_selStart && end == m_selEnd)
        return;
    m_selStart = start;
    m_selEnd = end;
    // Typing at the new place continues the text before it.
    if (start > 0)
        m_insertion = m_table[m_attr[static_cast<std::size_t>(start - 1)]];
    else if (!m_attr.empty())
        m_insertion = m_table[m_attr.front()];
    changed();
}

CharAttributes RichEditDocument::AttributesAt(int pos) const
{
    // This includes pos == Length(), the caret's place after the last character.
    if (pos < 0 || pos >= Length())
        return m_insertion;
    return m_table[m_attr[static_cast<std::size_t>(pos)]];
}

std::vector<RichEditDocument::Run> RichEditDocument::Runs() const
{
    std::vector<Run> runs;
    ForEachRun(0, Length(), [&](int s, int e, const CharAttributes& a) { runs.push_back({s, e, a}); });
    return runs;
}

void RichEditDocument::ForEachRun(
    int from, int to, const std::function<void(int, int, const CharAttributes&)>& fn) const
{
    from = std::clamp(from, 0, Length());
    // to is never below from, so a reversed range yields no runs.
    to = std::clamp(to, from, Length());
    int start = from;
    while (start < to) {
        const CharAttributes& a = m_table[m_attr[static_cast<std::size_t>(start)]];
        int end = start + 1;
        // Different table entries can hold equal attributes (an attribute
        // write to a selection interns a new set), so compare values.
        while (end < to
            && (m_attr[static_cast<std::size_t>(end)] == m_attr[static_cast<std::size_t>(start)]
                || m_table[m_attr[static_cast<std::size_t>(end)]] == a))
            ++end;
        fn(start, end, a);
        start = end;
    }
}

std::vector<int> RichEditDocument::LineStarts() const
{
    std::vector<int> starts {0};
    for (std::size_t pos = m_text.find(U"\r\n"); pos != std::u32string::npos;
         pos = m_text.find(U"\r\n", pos + kLineBreak))
        starts.push_back(static_cast<int>(pos) + kLineBreak);
    return starts;
}

void RichEditDocument::BreakField(int at)
{
    at = std::clamp(at, 0, Length());
    const auto it = std::lower_bound(m_fieldStarts.begin(), m_fieldStarts.end(), at);
    // A repeated start changes nothing, not even the revisions; BreakField never sets Modified.
    if (it != m_fieldStarts.end() && *it == at)
        return;
    m_fieldStarts.insert(it, at);
    ++m_contentRevision;
    changed();
}

std::vector<std::pair<int, int>> RichEditDocument::Fields(int from, int to) const
{
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    std::vector<std::pair<int, int>> fields;
    auto it = std::lower_bound(m_fieldStarts.begin(), m_fieldStarts.end(), from);
    // Only starts within [from, to] count, so a line with no start there is plain text. Example: "
    // A  B" with starts {0,4} yields (2,3) and (5,6).
    if (it == m_fieldStarts.end() || *it > to)
        return fields; // plain text
    int start = from;
    while (start < to) {
        while (it != m_fieldStarts.end() && *it <= start)
            ++it;
        // A field ends at the next start inside the line, or else at the line's end.
        const int end = it != m_fieldStarts.end() && *it < to ? *it : to;
        int first = start;
        int last = end;
        while (first < last && m_text[static_cast<std::size_t>(first)] == U' ')
            ++first;
        while (last > first && m_text[static_cast<std::size_t>(last) - 1] == U' ')
            --last;
        if (first < last)
            fields.emplace_back(first, last);
        start = end;
    }
    return fields;
}

int RichEditDocument::lineBreaksIn(int from, int to) const
{
    // Clamping lets SetSelText pass m_selStart - 1 and m_selEnd + 1 at the text's ends.
    from = std::max(from, 0);
    to = std::min(to, Length());
    int count = 0;
    for (int i = from; i + 1 < to; ++i) {
        if (m_text[static_cast<std::size_t>(i)] == '\r' && m_text[static_cast<std::size_t>(i) + 1] == '\n')
            ++count;
    }
    return count;
}

std::uint32_t RichEditDocument::intern(const CharAttributes& attributes)
{
    if (m_table[m_lastInterned] == attributes)
        return m_lastInterned;
    // Consecutive writes mostly share their attributes (the check above); a
    // map keeps files with thousands of colours from searching the table.
    auto [it, inserted] = m_index.try_emplace(attributeKey(attributes), static_cast<std::uint32_t>(m_table.size()));
    if (inserted)
        m_table.push_back(attributes);
    m_lastInterned = it->second;
    return m_lastInterned;
}

CharAttributes RichEditDocument::selectionAttributes() const
{
    if (m_selStart == m_selEnd)
        return m_insertion;
    // With a selection, only the first selected character decides what is read.
    return m_table[m_attr[static_cast<std::size_t>(m_selStart)]];
}

void RichEditDocument::modifySelectionAttributes(const std::function<void(CharAttributes&)>& change)
{
    // With an empty selection only the insertion attributes change: Modified, the revisions and
    // the listener are left alone.
    if (m_selStart == m_selEnd) {
        change(m_insertion);
        return;
    }
    for (int i = m_selStart; i < m_selEnd; ++i) {
        CharAttributes a = m_table[m_attr[static_cast<std::size_t>(i)]];
        change(a);
        // Each character is re-interned on its own, so a selection of mixed attributes keeps its
        // other differences.
        m_attr[static_cast<std::size_t>(i)] = intern(a);
    }
    m_modified = true;
    ++m_contentRevision;
    changed();
}

void RichEditDocument::changed()
{
    ++m_revision;
    // The revision always advances, but the listener runs only for the first change after
    // AcknowledgeChange, and never when none is set.
    if (m_changePending || !m_listener)
        return;
    m_changePending = true;
    m_listener();
}
