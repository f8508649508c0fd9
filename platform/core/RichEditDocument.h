#pragma once

#include "platform/core/Colors.h"
#include "platform/core/FontTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class RichEditDocument;

// The attributes one character carries that can differ between characters.
// Face, size, character set and pitch are the view's font for every character.
struct CharAttributes {
    bool autoColor = true; // drawn in the automatic colour (today's window text colour)
    TColor color = 0; // resolved 0x00BBGGRR value when autoColor is false
    TFontStyles style;

    bool operator==(const CharAttributes&) const = default;
};

// SelAttributes: writes go to the selected characters, or with an empty
// selection to the insertion attributes.
class TTextAttributes final {
public:
    explicit TTextAttributes(RichEditDocument& doc)
        : m_doc(doc)
    {
    }
    TTextAttributes(const TTextAttributes&) = delete;
    TTextAttributes& operator=(const TTextAttributes&) = delete;

    // clWindowText selects the automatic colour; any other value is resolved
    // now (system colours through today's table) and kept as 0x00BBGGRR.
    void SetColor(TColor color);
    // Sets all four style flags at once.
    void SetStyle(TFontStyles style);
    // Carries the pitch but marks nothing to change: no character changes.
    void SetPitch(TFontPitch pitch);

    // Reads: the attributes of the first selected character, or the insertion
    // attributes when the selection is empty. The automatic colour reads as clWindowText.
    TColor Color() const;
    TFontStyles Style() const;
    TFontPitch Pitch() const { return TFontPitch::fpFixed; }

private:
    RichEditDocument& m_doc;
};

// Lines: the view's line list, as far as the results display uses it.
class TRichEditStrings final {
public:
    explicit TRichEditStrings(RichEditDocument& doc)
        : m_doc(doc)
    {
    }
    TRichEditStrings(const TRichEditStrings&) = delete;
    TRichEditStrings& operator=(const TRichEditStrings&) = delete;

    // Appends s as a line of its own and returns its index. Throws
    // EOutOfResources "RichEdit line insertion error" when the text could not
    // be stored in full; what was stored stays.
    int Add(std::u32string_view s);
    // The same for UTF-8 text.
    int Add(std::string_view s);
    // Lines, not counting a final empty line; 0 for an empty view.
    int Count() const;
    // Text of line i (0-based), without its line break; empty past the end.
    std::u32string Strings(int i) const;

private:
    RichEditDocument& m_doc;
};

// The rich edit's content: text with line breaks as CR LF (two positions),
// per-character attributes, the selection, the insertion attributes and the
// capacity. Positions count characters (code points): a character outside the
// Basic Multilingual Plane is one position like any other. This is the source
// of truth; views only present it.
class RichEditDocument final {
public:
    // The rich edit's default limit, in characters (a line break counts two).
    static constexpr int kCapacity = 65536;

    RichEditDocument();
    RichEditDocument(const RichEditDocument&) = delete;
    RichEditDocument& operator=(const RichEditDocument&) = delete;

    // --- the styled text sink --------------------------------------------
    // Empties the text, puts the caret at 0, resets the insertion attributes
    // to the view's font attributes (automatic colour, no style) and clears Modified.
    void Clear();
    // The selected text; empty for an empty selection.
    std::u32string SelText() const;
    // Replaces the selection by text (stored up to the capacity; a line break
    // is stored whole or not at all) in the insertion attributes; afterwards
    // the caret stands right after what was inserted.
    void SetSelText(std::u32string_view text);
    // The same for UTF-8 text.
    void SetSelText(std::string_view utf8);
    TTextAttributes& SelAttributes() { return m_selAttributes; }
    TRichEditStrings& Lines() { return m_lines; }
    const TRichEditStrings& Lines() const { return m_lines; }

    // --- selection ---------------------------------------------------------
    int SelStart() const { return m_selStart; }
    int SelLength() const { return m_selEnd - m_selStart; }
    int SelEnd() const { return m_selEnd; }
    // Clamps both ends to the text and orders them. Moving the caret takes the
    // insertion attributes from the character before it, as a rich edit does.
    void SetSelection(int start, int end);

    // --- content -------------------------------------------------------------
    const std::u32string& Text() const { return m_text; }
    int Length() const { return static_cast<int>(m_text.size()); }
    CharAttributes AttributesAt(int pos) const;
    const CharAttributes& InsertionAttributes() const { return m_insertion; }
    void SetInsertionAttributes(const CharAttributes& attributes) { m_insertion = attributes; }

    struct Run {
        int start = 0;
        int end = 0; // exclusive
        CharAttributes attributes;
    };
    // Maximal runs of equal attributes covering the text, in order.
    std::vector<Run> Runs() const;
    // Calls fn(start, end, attributes) for every maximal run within [from, to).
    void ForEachRun(int from, int to, const std::function<void(int, int, const CharAttributes&)>& fn) const;

    // Start position of every line; the last line starts after the last line break.
    std::vector<int> LineStarts() const;

    // --- fields ------------------------------------------------------------------
    // A writer of lines made of fields (place, time, name, ...) says where
    // each one starts (a position of the text written, or the caret, where
    // what is inserted next starts the field). A field reaches to the next
    // field's start or the end of its line; a start moves with the text
    // around it. Views lay each field out on its own, so a name with spaces
    // in it stays one field whatever its script.
    void BreakField(int at);
    // The fields of the line stretch `from`..`to` (no line break inside), in
    // order, each without the spaces at its ends, which separate fields. A
    // line in which no field was started has none: it is plain text.
    std::vector<std::pair<int, int>> Fields(int from, int to) const;

    // Where the system colours written as attributes take their values: the
    // system colour table unless the view that shows the document has a
    // scheme of its own. The scheme must outlive the document.
    void SetSystemColors(const TColorScheme* scheme) { m_systemColors = scheme; }
    TColor ResolveColor(TColor color) const
    {
        return m_systemColors ? ColorToRGB(color, *m_systemColors) : ColorToRGB(color);
    }

    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // --- change notification ---------------------------------------------------
    // Bumped by every change of text, attributes or selection.
    std::uint64_t Revision() const { return m_revision; }
    // Bumped by every change of text or attributes, not by the selection:
    // what was found in the text stays valid while this stays the same.
    std::uint64_t ContentRevision() const { return m_contentRevision; }
    // Called once after a change until AcknowledgeChange(): a view repaints
    // lazily instead of reacting to each of thousands of small writes.
    void SetChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }
    void AcknowledgeChange() { m_changePending = false; }

private:
    friend class TTextAttributes;
    friend class TRichEditStrings;

    std::uint32_t intern(const CharAttributes& attributes);
    void resetAttributeTable();
    int lineBreaksIn(int from, int to) const; // CR LF pairs starting within [from, to - 1)
    CharAttributes selectionAttributes() const;
    void modifySelectionAttributes(const std::function<void(CharAttributes&)>& change);
    void changed();

    const TColorScheme* m_systemColors = nullptr;
    std::u32string m_text;
    int m_lineBreaks = 0; // CR LF pairs in m_text
    std::vector<std::uint32_t> m_attr; // per character, index into m_table
    std::vector<CharAttributes> m_table; // distinct attribute sets since the last Clear
    std::unordered_map<std::uint64_t, std::uint32_t> m_index; // attribute key -> table entry
    std::vector<int> m_fieldStarts; // ordered, distinct, within 0..Length()
    std::uint32_t m_lastInterned = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    CharAttributes m_insertion;
    bool m_modified = false;
    std::uint64_t m_revision = 0;
    std::uint64_t m_contentRevision = 0;
    bool m_changePending = false;
    std::function<void()> m_listener;
    TTextAttributes m_selAttributes {*this};
    TRichEditStrings m_lines {*this};
};
