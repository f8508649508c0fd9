#pragma once

#include "platform/core/RichEditDocument.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/Font.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QTextCharFormat>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class LaidOutLine;
class QPaintDevice;
class QPainter;
class QTextLayout;

// The platform's rich edit control: shows a RichEditDocument, which is the
// source of truth, and lets the user select, copy and (unless ReadOnly) edit it.
//
// It paints only the visible lines, straight from the document, so a full
// 64K document costs no more to show than one screen of it. Lines are never
// wrapped; scroll bars show only while the text exceeds the view.
//
// The handling of five window messages is split out into protected virtual
// members whose default is the control's whole handling, so a descendant can
// add steps before or after it: key down, character, paint, focus gained and
// hit test (every mouse message over the text).
class TRichEdit : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    // --- the styled text sink, forwarded to the document ---------------------
    void Clear();
    std::u32string SelText() const;
    void SetSelText(std::u32string_view text);
    void SetSelText(std::string_view utf8);
    TTextAttributes& SelAttributes() { return m_doc.SelAttributes(); }
    TRichEditStrings& Lines() { return m_doc.Lines(); }
    RichEditDocument& Document() { return m_doc; }
    const RichEditDocument& Document() const { return m_doc; }

    // Background of the whole view. System colours here (the background, the
    // automatic text colour, the selection, system colours written as
    // attributes) are those of Qt's standard light palette whatever the
    // desktop's theme, since a file's colours are absolute and chosen for a
    // light page. Values above 24 bits (the colour wheel steps past white
    // into them) show by their low 24 bits; the value itself is kept as written.
    TColor Color() const { return m_color; }
    void SetColor(TColor color);

    // The user cannot change the text; selecting and copying still work, and
    // so do the sink's writes.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    // The view's own font: the default attributes of its characters. A fixed
    // pitch is kept even when the face's name finds a proportional face. The
    // colour is what the automatic colour shows. Characters the face lacks
    // are drawn from the fonts the system offers for them.
    const TFont& Font() const { return m_font; }
    void SetFont(const TFont& font);

    // Lines are never wrapped: a line is exactly the text between two breaks.
    bool WordWrap() const { return false; }

    // --- the user's commands ----------------------------------------------------
    // The context menu offers Cut, Copy, Paste, Delete and Select All, then the
    // actions added to the control with addAction(), which other parts of the
    // program use to attach commands of their own.
    void SelectAll();
    void CopyToClipboard() const;
    void CutToClipboard();
    void PasteFromClipboard();

    // Scrolls so that the caret stands inside the view.
    void ScrollCaretIntoView();
    // The scroll position in pixels, horizontal and vertical (lines are all
    // of one height). Setting it brings the view up to date with its
    // document first, so a text just rewritten shows from there rather than
    // from its start; each value is clamped to what the text allows.
    QPoint ScrollPosition() const;
    void SetScrollPosition(QPoint position);
    // Takes the caret off the screen until the control's own caret handling
    // shows it again (the caret moves, the control gains the focus). Calls are
    // not counted: one hide is undone by the next show.
    void HideCaret();
    // Whether the caret is part of the picture right now.
    bool CaretShown() const;
    // Where the caret is drawn, in viewport coordinates.
    QRect CaretRect() const;
    // The text position of the caret: the end of the selection the user moved.
    int CaretPosition() const;
    // The cell of the character at `pos`, in viewport coordinates; at a line's
    // end, one character cell wide.
    QRect CharacterRect(int pos) const;
    // The text position nearest to a point of the viewport.
    int PositionAt(QPoint point) const;
    // Selects from `start` to `end` with the caret at `end`, as the keys
    // would, and scrolls the caret into view. The ends are clamped to the text.
    void Select(int start, int end);
    // How the view draws characters of these attributes (colour, styles), for
    // drawing its text elsewhere the same way.
    QTextCharFormat CharFormat(const CharAttributes& attributes) const;
    // The characters `start`..`end` of one line laid out as the view lays
    // them out (fields, colours, styles), in `font` for `device` (the
    // screen when null), broken into rows `wrapWidth` wide when above 0.
    std::unique_ptr<LaidOutLine> LayOut(
        int start, int end, const QFont& font, QPaintDevice* device, double wrapWidth = 0) const;

    // --- what other parts of the program lay over the text -----------------------
    // Ranges of the text drawn on a background colour of their own, under the
    // characters and under the selection (the places a search found, say).
    // They belong to the text they were set on: any change of the text or its
    // attributes drops them. Given in order and not overlapping.
    struct Highlight {
        int start = 0;
        int end = 0; // exclusive
        QColor color;
    };
    void SetHighlights(std::vector<Highlight> highlights);
    // The highlights in force: empty once the text has changed since they were set.
    const std::vector<Highlight>& Highlights() const;

    // Keeps a strip of this height free along the bottom edge of the text
    // area, for a bar laid over the view: the text and its scroll range end
    // above the strip, so every line can still be scrolled into sight, and the
    // scroll bars stay where they are. 0 gives the whole area back.
    void SetBottomInset(int height);
    int BottomInset() const { return m_bottomInset; }
    // The strip, in the control's coordinates (empty without an inset).
    QRect BottomInsetRect() const;

    // --- events -------------------------------------------------------------------
    TNotifyEvent OnEnter;
    TMouseEvent OnMouseDown;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    // Key down: OnKeyDown, then, unless a handler set the key to 0, the
    // control's own handling (caret movement, selection, clipboard, Delete).
    virtual void WMKeyDown(std::uint16_t& key, TShiftState shift);
    // Character: OnKeyPress, then, unless a handler set it to 0, the control's
    // own handling: the typed character replaces the selection (Backspace
    // deletes, Enter inserts a line break); nothing while ReadOnly.
    virtual void WMChar(char32_t& key);
    // Paint: the background and the visible lines. The caret is drawn after
    // this, as the platform draws it over the control's picture.
    virtual void WMPaint(QPaintEvent* event);
    // Focus gained: OnEnter (unless the focus only returns with the window or
    // from a popup menu), then
    // the caret is shown at the selection.
    virtual void WMSetFocus(Qt::FocusReason reason);
    // Hit test: arrives before every mouse message over the text, movement
    // included. The control needs nothing here.
    virtual void WMNCHitTest(QPoint point);

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    struct Ends {
        int anchor = 0;
        int caret = 0;
    };

    void documentChanged();
    void blinkCaret();
    void autoScroll();

    // Line table and layouts follow the document lazily: rebuilt when its
    // revision moved on, at the next paint or query.
    void ensureLines() const;
    void syncDocument();
    void updateScrollBars();
    void updateFontMetrics();
    // The view's face checked for a fixed pitch and measured, once it is
    // needed; reading a metric settles it.
    void settleFont() const;
    int lineHeight() const
    {
        settleFont();
        return m_lineHeight;
    }
    int ascent() const
    {
        settleFont();
        return m_ascent;
    }
    double charWidth() const
    {
        settleFont();
        return m_charWidth;
    }
    int lineCount() const { return static_cast<int>(m_lineStarts.size()); }
    int lineOf(int pos) const;
    int lineStart(int line) const { return m_lineStarts[static_cast<std::size_t>(line)]; }
    int lineEnd(int line) const; // before the line break
    // One line laid out: its fields, its user-perceived characters.
    const LaidOutLine& layoutFor(int line) const;
    // The position one user-perceived character on (direction 1) or back
    // (-1) within the line of `pos`; `pos` itself at the line's edge.
    int clusterStep(int pos, int direction) const;
    // `pos`, or the edge of the user-perceived character it falls inside
    // (its end with `up`, else its start).
    int snapToCluster(int pos, bool up) const;
    void paintHighlights(QPainter& painter, int line, double left, int y) const;
    double xOf(int pos) const;

    Ends selectionEnds() const;
    void moveCaret(int pos, bool extend);
    void selectRange(int anchor, int caret);
    void replaceSelection(std::u32string_view text);
    void restartCaret();
    void selectCharacterAt(QPoint point, int pos);
    int wordStart(int pos) const;
    int wordEnd(int pos) const;
    int linesPerPage() const;
    bool selectionShown() const;
    void keyDownDefault(std::uint16_t key, TShiftState shift);
    void charDefault(char32_t key);
    void raiseMouseDown(QMouseEvent* event, bool doubleClick);
    bool mouseWheel(QWheelEvent* event);

    RichEditDocument m_doc;
    TColor m_color = clWindow;
    TFont m_font {"Courier New", -11, clWindowText, {}, TFontPitch::fpFixed, RUSSIAN_CHARSET};
    bool m_readOnly = false;
    bool m_showFromStart = false; // the text was replaced since the last sync

    // Derived from the document at m_linesRevision.
    mutable std::vector<int> m_lineStarts {0};
    mutable int m_maxColumns = 0;
    mutable std::uint64_t m_linesRevision = ~std::uint64_t {0};
    mutable std::unordered_map<int, std::unique_ptr<LaidOutLine>> m_layouts;

    // Font metrics of the view's font, once it is settled.
    mutable bool m_fontSettled = false;
    int m_lineHeight = 1;
    int m_ascent = 0;
    double m_charWidth = 1;
    static constexpr int kMargin = 2;

    // The selection's anchor and active end, as the user made it; valid
    // while it spans the document's selection.
    int m_anchor = 0;
    int m_caretPos = 0;
    double m_goalX = -1; // remembered by Up/Down across short lines

    bool m_caretHidden = false;
    bool m_blinkOn = true;
    QRect m_drawnCaret;
    QTimer m_blinkTimer;

    bool m_dragging = false;
    QPoint m_dragPoint;
    QTimer m_autoScrollTimer;
    bool m_menuOpen = false;
    // The focus left only with the window or for a popup: this is still the
    // window's focused control.
    bool m_stillFocusedControl = false;

    int m_wheelAccumulator = 0;

    std::vector<Highlight> m_highlights;
    std::uint64_t m_highlightsRevision = 0; // the document's content revision they belong to
    int m_bottomInset = 0;
};
