/*
 * Implements the platform label: each setter stores a changed value through change(), then
 * repaints or, when the text's extent may have moved, refits and repaints. AdjustBounds and
 * paintLabel both go through the virtual DoDrawText: once with DT_CALCRECT to measure, and once to
 * draw, so a subclass's own drawing also decides the label's size and its vertical placement. A
 * label made while its form is still being built waits for its Polish event to fit itself. The
 * system colour table is filled from the desktop palette when the first label is made, and filled
 * again whenever the application palette changes.
 */
#include "platform/widgets/Label.h"

#include "platform/widgets/Accessibility.h"
#include "platform/widgets/DrawText.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/SystemPalette.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QtMath>

namespace {

// System colours resolve through a table that starts with a built-in scheme;
// the first label fills it from the desktop's palette unless someone has.
void syncSystemColorsOnce()
{
    // The lambda runs once per process, when the first label is constructed; later labels only
    // read the static.
    static const bool synced = [] {
        SyncSystemColors(QApplication::palette());
        return true;
    }();
    (void)synced;
}

unsigned alignmentFlags(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return DT_RIGHT;
    case TAlignment::taCenter:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// Stores a changed setting; tells whether it changed.
template <class T> bool change(T& setting, T value)
{
    if (setting == value)
        return false;
    setting = value;
    return true;
}

int rightEdge(const QRect& r)
{
    return r.x() + r.width();
}
int bottomEdge(const QRect& r)
{
    return r.y() + r.height();
}

} // namespace

TLabel::TLabel(QWidget* parent)
    : QWidget(parent)
{
    syncSystemColorsOnce();
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Fitting is deferred; event() runs AdjustBounds when the Polish event arrives and
    // m_fitPending is still set.
    if (InFormBeingBuilt(parent))
        m_fitPending = true;
    else
        AdjustBounds();
}

void TLabel::SetCaption(const QString& caption)
{
    if (change(m_caption, caption)) {
        refit();
        AccessibleNameChanged(this);
    }
}

void TLabel::SetCaption(std::string_view text)
{
    SetCaption(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TLabel::SetAutoSize(bool value)
{
    if (change(m_autoSize, value))
        AdjustBounds();
}

void TLabel::SetShowAccelChar(bool value)
{
    if (change(m_showAccelChar, value))
        refit();
}

void TLabel::SetWordWrap(bool value)
{
    if (change(m_wordWrap, value))
        refit();
}

void TLabel::SetAlignment(TAlignment value)
{
    if (change(m_alignment, value))
        update();
}

void TLabel::SetLayout(TTextLayout value)
{
    if (change(m_layout, value))
        update();
}

void TLabel::SetTransparent(bool value)
{
    if (!change(m_transparent, value))
        return;
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    update();
}

void TLabel::SetColor(TColor value)
{
    if (change(m_color, value))
        update();
}

void TLabel::SetFontColor(TColor value)
{
    if (change(m_fontColor, value))
        update();
}

void TLabel::refit()
{
    AdjustBounds();
    update();
}

unsigned TLabel::drawTextBiDiModeFlags(unsigned flags) const
{
    if (layoutDirection() != Qt::RightToLeft)
        return flags;
    // Right-to-left reading mirrors the horizontal alignment.
    flags |= DT_RTLREADING;
    // Mirroring: right-justified text becomes left-justified, text without DT_RIGHT or DT_CENTER
    // becomes right-justified, and centred text stays centred.
    if (flags & DT_RIGHT)
        return flags & ~DT_RIGHT;
    if (!(flags & DT_CENTER))
        return flags | DT_RIGHT;
    return flags;
}

QString TLabel::PrepareDrawText(unsigned& flags) const
{
    QString text = m_caption;
    if ((flags & DT_CALCRECT) && (text.isEmpty() || (m_showAccelChar && text == u"&")))
        text += u' ';
    if (!m_showAccelChar)
        flags |= DT_NOPREFIX;
    flags = drawTextBiDiModeFlags(flags);
    return text;
}

void TLabel::DrawDisabledText(QPainter& canvas, const QString& text, QRect& rect, unsigned flags)
{
    // The highlight copy is drawn one pixel down and right, and the shadow copy is drawn over it
    // at the original spot. Translating back restores the caller's origin.
    rect.translate(1, 1);
    canvas.setPen(ColorToQColor(clBtnHighlight));
    DrawText(canvas, text, rect, flags);
    rect.translate(-1, -1);
    canvas.setPen(ColorToQColor(clBtnShadow));
    DrawText(canvas, text, rect, flags);
}

void TLabel::DoDrawText(QPainter& canvas, QRect& rect, unsigned flags)
{
    const QString text = PrepareDrawText(flags);
    canvas.setFont(font());
    if (!isEnabled()) {
        DrawDisabledText(canvas, text, rect, flags);
        return;
    }
    canvas.setPen(ColorToQColor(m_fontColor));
    DrawText(canvas, text, rect, flags);
}

void TLabel::AdjustBounds()
{
    m_fitPending = false;
    if (!m_autoSize)
        return;
    // Measuring needs a painter; a scratch image with the widget's resolution
    // gives the same metrics as painting the widget.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The DPI values are converted to dots per metre, since an inch is 0.0254 m: 96 dpi gives
    // round(96 / 0.0254) = 3780.
    scratch.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    scratch.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    QPainter canvas(&scratch);
    canvas.setBrush(Qt::NoBrush);
    QRect r = rect();
    // The measurement starts from rect(), whose origin is (0, 0); with word wrap its width bounds
    // the lines.
    DoDrawText(canvas, r, DT_EXPANDTABS | DT_CALCRECT | (m_wordWrap ? DT_WORDBREAK : 0));
    int x = this->x();
    // For example, a label at x = 100 and 80 wide whose text measures 50 wide moves to x = 130, so
    // its right edge stays at 180.
    if (m_alignment == TAlignment::taRightJustify)
        x += width() - rightEdge(r);
    // Because r starts at (0, 0), its right and bottom edges are the measured text's width and
    // height.
    setGeometry(x, y(), rightEdge(r), bottomEdge(r));
}

void TLabel::paintLabel()
{
    QPainter canvas(this);
    if (!m_transparent)
        canvas.fillRect(rect(), ColorToQColor(m_color));
    canvas.setBrush(Qt::NoBrush);
    canvas.setBackgroundMode(Qt::TransparentMode);

    const unsigned flags = DT_EXPANDTABS | (m_wordWrap ? DT_WORDBREAK : 0) | alignmentFlags(m_alignment);
    QRect r = rect();
    // For example, a label 40 high whose text's bottom edge is at 16 has room = 24: the text moves
    // down 24 for tlBottom, or 12 for tlCenter.
    if (m_layout != TTextLayout::tlTop) {
        QRect calc = r;
        DoDrawText(canvas, calc, flags | DT_CALCRECT);
        const int room = height() - bottomEdge(calc);
        r.translate(0, m_layout == TTextLayout::tlBottom ? room : room / 2);
    }
    DoDrawText(canvas, r, flags);
}

void TLabel::paintEvent(QPaintEvent*)
{
    Guarded([this] { paintLabel(); });
}

bool TLabel::event(QEvent* event)
{
    // This handles the fit deferred by the constructor; a label already fitted passes straight
    // through.
    if (event->type() == QEvent::Polish && m_fitPending)
        Guarded([this] { AdjustBounds(); });
    return QWidget::event(event);
}

void TLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        // A new font changes the text's extent, so an auto-sized label is measured and fitted
        // again.
        Guarded([this] { refit(); });
        break;
    case QEvent::EnabledChange:
        update();
        break;
    case QEvent::ApplicationPaletteChange:
        // The table is filled again, so colours such as clBtnFace follow the desktop's new
        // palette.
        SyncSystemColors(QApplication::palette());
        update();
        break;
    default:
        break;
    }
}
