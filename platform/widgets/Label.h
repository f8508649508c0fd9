#pragma once

#include "platform/core/Colors.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string_view>

class QPainter;

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };

// The platform's stock label: a caption drawn on the label's background, with
// accelerator marks, alignment, vertical layout, word wrap and fitting to the
// text. Everything it draws goes through DoDrawText, which subclasses
// override to draw the caption their own way; the same step measures the
// text (DT_CALCRECT) for fitting and for centred or bottom layout.
class TLabel : public QWidget {
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    // Text from Qt (a file name from the file system, already decoded).
    void SetCaption(const QString& caption);
    // The program's own text, UTF-8.
    void SetCaption(std::string_view text);
    void SetCaption(const char* text) { SetCaption(std::string_view(text)); }

    bool AutoSize() const { return m_autoSize; }
    // Fits the label to its text when the value turns True.
    virtual void SetAutoSize(bool value);

    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool value);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);

    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout value);

    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);

    // Transparent: the background is not filled, what lies behind shows through.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);

    // The background colour.
    TColor Color() const { return m_color; }
    void SetColor(TColor value);

    // The widget's font (taken from the parent unless set); its colour is
    // FontColor, a colour value like the others.
    QFont Font() const { return font(); }
    void SetFont(const QFont& value) { setFont(value); }
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor value);

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool value) { setEnabled(value); }

protected:
    // Draws the caption into `rect`, or with DT_CALCRECT measures it and
    // leaves its extent in `rect`. The painter's brush is cleared.
    virtual void DoDrawText(QPainter& canvas, QRect& rect, unsigned flags);

    // The steps every text-drawing step starts with: the text to draw (a
    // measured empty text or lone "&" gets a space so it is one line high),
    // DT_NOPREFIX when accelerators are off, and the reading direction.
    QString PrepareDrawText(unsigned& flags) const;
    // The platform's disabled look: the text at (+1, +1) in the button
    // highlight colour, then at `rect` in the button shadow colour.
    static void DrawDisabledText(QPainter& canvas, const QString& text, QRect& rect, unsigned flags);

    // Fits an auto-sized label to its text; a right-justified label keeps its right edge.
    void AdjustBounds();

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    unsigned drawTextBiDiModeFlags(unsigned flags) const;
    void paintLabel();
    // The text's extent may have changed: fit an auto-sized label again and repaint.
    void refit();

    QString m_caption;
    bool m_autoSize = true;
    bool m_fitPending = false; // made in a form still being built
    bool m_showAccelChar = true;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    TTextLayout m_layout = TTextLayout::tlTop;
    bool m_wordWrap = false;
    bool m_transparent = false;
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
};
