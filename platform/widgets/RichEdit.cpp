#include "platform/widgets/RichEdit.h"

#include "platform/core/Unicode.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/LaidOutLine.h"
#include "platform/widgets/RichEditKeys.h"
#include "platform/widgets/SystemPalette.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kWheelDelta = 120;

// A family whose every face has one advance: the system's fixed font, or,
// where that is no such family (some desktops' monospace alias has wide
// glyphs for other scripts), the first installed one that is.
QString fixedPitchFamily()
{
    const QString system = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    if (QFontDatabase::isFixedPitch(system))
        return system;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            return family;
    }
    return system;
}

// Fontconfig answers "Courier New" with a metric-compatible face; should a
// name find a proportional face where a fixed pitch is asked for, a fixed
// face keeps the result columns aligned.
QFont toQFont(const TFont& font)
{
    QFont result = font.ToQFont();
    if (font.Pitch == TFontPitch::fpFixed && !QFontInfo(result).fixedPitch()) {
        const QFont asked = result;
        result = QFont(fixedPitchFamily());
        result.setPixelSize(asked.pixelSize());
        result.setBold(asked.bold());
        result.setItalic(asked.italic());
        result.setUnderline(asked.underline());
        result.setStrikeOut(asked.strikeOut());
    }
    return result;
}

bool isLineBreakAt(const std::u32string& text, int pos)
{
    return pos >= 0 && pos + 1 < static_cast<int>(text.size()) && text[static_cast<std::size_t>(pos)] == U'\r'
        && text[static_cast<std::size_t>(pos) + 1] == U'\n';
}

// A word's letters keep their accents, and an emoji sequence its joiners
// and variation selectors.
bool isWordChar(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'_' || QChar::isMark(c) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}

// Clipboard text of this desktop has LF line ends; the document has CR LF.
QString toClipboardText(const std::u32string& characters)
{
    QString text = ToQString(characters);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::u32string fromClipboardText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQString(text);
}

TShiftState mouseShiftState(const QMouseEvent& event, bool doubleClick)
{
    TShiftState shift = KeyShiftState(event.modifiers());
    if (event.buttons().testFlag(Qt::LeftButton))
        shift.Include(TShiftFlag::ssLeft);
    if (event.buttons().testFlag(Qt::RightButton))
        shift.Include(TShiftFlag::ssRight);
    if (event.buttons().testFlag(Qt::MiddleButton))
        shift.Include(TShiftFlag::ssMiddle);
    if (doubleClick)
        shift.Include(TShiftFlag::ssDouble);
    return shift;
}

} // namespace

TRichEdit::TRichEdit(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    SyncSystemColors(QApplication::palette());
    m_doc.SetSystemColors(&StandardLightColors());
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::ArrowCursor);
    // Hit tests come with every movement over the text, not only while dragging.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The face is settled, and measured, when the view first needs it: an
    // empty view at start-up draws no text and costs no font loading.
    setFont(m_font.ToQFont());

    connect(&m_blinkTimer, &QTimer::timeout, this, &TRichEdit::blinkCaret);
    m_autoScrollTimer.setInterval(50);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, &TRichEdit::autoScroll);

    m_doc.SetChangeListener([this] {
        // Thousands of sink writes make one repaint: the listener stays
        // quiet until the queued sync acknowledges the change. A batch that
        // starts by emptying the text is a new text, shown from its start.
        if (m_doc.Length() == 0)
            m_showFromStart = true;
        QMetaObject::invokeMethod(this, &TRichEdit::documentChanged, Qt::QueuedConnection);
    });
}

TRichEdit::~TRichEdit()
{
    m_doc.SetChangeListener({});
}

// --- sink ------------------------------------------------------------------------

void TRichEdit::Clear()
{
    m_doc.Clear();
}

std::u32string TRichEdit::SelText() const
{
    return m_doc.SelText();
}

void TRichEdit::SetSelText(std::u32string_view text)
{
    m_doc.SetSelText(text);
}

void TRichEdit::SetSelText(std::string_view utf8)
{
    m_doc.SetSelText(utf8);
}

void TRichEdit::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    viewport()->update();
}

void TRichEdit::SetFont(const TFont& font)
{
    m_font = font;
    m_fontSettled = true;
    setFont(toQFont(font));
    // The automatic colour may have changed with the font's colour.
    m_layouts.clear();
    viewport()->update();
}

void TRichEdit::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

// --- commands ----------------------------------------------------------------------

void TRichEdit::SelectAll()
{
    selectRange(0, m_doc.Length());
}

void TRichEdit::CopyToClipboard() const
{
    if (m_doc.SelLength() > 0)
        QGuiApplication::clipboard()->setText(toClipboardText(m_doc.SelText()));
}

void TRichEdit::CutToClipboard()
{
    if (m_readOnly || m_doc.SelLength() == 0)
        return;
    CopyToClipboard();
    replaceSelection(std::u32string_view());
}

void TRichEdit::PasteFromClipboard()
{
    if (m_readOnly)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        replaceSelection(fromClipboardText(text));
}

void TRichEdit::ScrollCaretIntoView()
{
    syncDocument();
    const int caret = selectionEnds().caret;
    const int top = lineOf(caret) * lineHeight();
    QScrollBar* v = verticalScrollBar();
    if (top < v->value())
        v->setValue(top);
    else if (top + lineHeight() > v->value() + viewport()->height())
        v->setValue(top + lineHeight() - viewport()->height());

    // Horizontally the view jumps by a third of its width, so typing at the
    // right edge does not scroll on every character.
    const int x = kMargin + static_cast<int>(std::lround(xOf(caret)));
    const int width = viewport()->width();
    QScrollBar* h = horizontalScrollBar();
    if (x < h->value())
        h->setValue(std::max(0, x - width / 3));
    else if (x + 1 > h->value() + width)
        h->setValue(x - width * 2 / 3);
}

QPoint TRichEdit::ScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TRichEdit::SetScrollPosition(QPoint position)
{
    syncDocument();
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

void TRichEdit::HideCaret()
{
    if (m_caretHidden)
        return;
    m_caretHidden = true;
    m_blinkTimer.stop();
    if (!m_drawnCaret.isNull())
        viewport()->update(m_drawnCaret);
}

bool TRichEdit::CaretShown() const
{
    return hasFocus() && !m_caretHidden && m_blinkOn;
}

QRect TRichEdit::CaretRect() const
{
    ensureLines();
    const int caret = selectionEnds().caret;
    const int x = kMargin + static_cast<int>(std::lround(xOf(caret))) - horizontalScrollBar()->value();
    const int y = lineOf(caret) * lineHeight() - verticalScrollBar()->value();
    return QRect(x, y, 1, lineHeight());
}

int TRichEdit::CaretPosition() const
{
    return selectionEnds().caret;
}

QRect TRichEdit::CharacterRect(int pos) const
{
    ensureLines();
    pos = std::clamp(pos, 0, m_doc.Length());
    const int line = lineOf(pos);
    // Rounded as the caret is, so the cells of a line tile it without overlap.
    const double x = xOf(pos);
    const double next = pos < lineEnd(line) ? xOf(pos + 1) : x + charWidth();
    const int left = kMargin + static_cast<int>(std::lround(x)) - horizontalScrollBar()->value();
    const int width = std::max(1, static_cast<int>(std::lround(next) - std::lround(x)));
    return QRect(left, line * lineHeight() - verticalScrollBar()->value(), width, lineHeight());
}

int TRichEdit::PositionAt(QPoint point) const
{
    ensureLines();
    const int line = std::clamp((point.y() + verticalScrollBar()->value()) / lineHeight(), 0, lineCount() - 1);
    const double x = point.x() - kMargin + horizontalScrollBar()->value();
    return lineStart(line) + layoutFor(line).ColumnAt(x);
}

void TRichEdit::Select(int start, int end)
{
    m_goalX = -1;
    selectRange(start, end);
}

void TRichEdit::SetHighlights(std::vector<Highlight> highlights)
{
    m_highlights = std::move(highlights);
    m_highlightsRevision = m_doc.ContentRevision();
    viewport()->update();
}

const std::vector<TRichEdit::Highlight>& TRichEdit::Highlights() const
{
    static const std::vector<Highlight> none;
    return m_highlightsRevision == m_doc.ContentRevision() ? m_highlights : none;
}

void TRichEdit::SetBottomInset(int height)
{
    height = std::max(0, height);
    if (height == m_bottomInset)
        return;
    m_bottomInset = height;
    // The viewport shrinks; its resize brings the scroll ranges up to date.
    setViewportMargins(0, 0, 0, height);
}

QRect TRichEdit::BottomInsetRect() const
{
    if (m_bottomInset == 0)
        return {};
    const QRect text = viewport()->geometry();
    return QRect(text.left(), text.bottom() + 1, text.width(), m_bottomInset);
}

// --- message handlers -----------------------------------------------------------

void TRichEdit::WMKeyDown(std::uint16_t& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    if (key != 0)
        keyDownDefault(key, shift);
}

void TRichEdit::WMChar(char32_t& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    if (key != 0)
        charDefault(key);
}

void TRichEdit::WMPaint(QPaintEvent* event)
{
    syncDocument();
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, ColorToQColor(m_color, StandardLightColors()));

    if (m_doc.Length() == 0)
        return; // the background is all there is
    const int top = verticalScrollBar()->value();
    const int first = std::max(0, (area.top() + top) / lineHeight());
    const int last = std::min(lineCount() - 1, (area.bottom() + top) / lineHeight());
    const double left = kMargin - horizontalScrollBar()->value();

    const bool showSelection = selectionShown() && m_doc.SelLength() > 0;
    const QPalette& pal = StandardLightPalette();
    QTextCharFormat selectedFormat;
    selectedFormat.setForeground(pal.brush(QPalette::HighlightedText));

    for (int line = first; line <= last; ++line) {
        const int y = line * lineHeight() - top;
        const LaidOutLine& laidOut = layoutFor(line);
        const int start = lineStart(line);
        const int end = lineEnd(line);
        int from = 0;
        int to = 0;
        paintHighlights(painter, line, left, y);
        if (showSelection && m_doc.SelStart() <= end && m_doc.SelEnd() > start) {
            from = std::max(m_doc.SelStart(), start) - start;
            to = std::min(m_doc.SelEnd(), end) - start;
            // The highlight covers the line's own height exactly, whatever
            // a fallback font's taller line would cover.
            for (const auto& [x0, x1] : laidOut.Spans(from, to))
                painter.fillRect(
                    QRectF(left + x0, y, x1 - x0, lineHeight()).toAlignedRect(), pal.brush(QPalette::Highlight));
            // A selected line break shows as a cell of highlight after the line.
            if (m_doc.SelEnd() > end && line + 1 < lineCount()) {
                const double x = left + laidOut.XOf(end - start);
                painter.fillRect(QRectF(x, y, charWidth(), lineHeight()), pal.brush(QPalette::Highlight));
            }
        }
        // Every line sits on the same baseline grid, whatever its styles or
        // fallback fonts do to the layout's own ascent.
        laidOut.DrawRow(painter, 0, QPointF(left, y), ascent(), from, to, selectedFormat);
    }

    // Keep the layouts of what is on screen; forget the rest.
    if (m_layouts.size() > static_cast<std::size_t>(4 * (last - first + 1) + 16)) {
        std::erase_if(m_layouts, [&](const auto& entry) { return entry.first < first || entry.first > last; });
    }
}

void TRichEdit::WMSetFocus(Qt::FocusReason)
{
    // The focus coming back with the window, or from a popup menu, to the
    // control that had it is no entry into the control.
    const bool entered = !m_stillFocusedControl;
    m_stillFocusedControl = false;
    if (entered && OnEnter)
        OnEnter(this);
    restartCaret();
}

void TRichEdit::WMNCHitTest(QPoint) { }

// --- Qt events ------------------------------------------------------------------------

bool TRichEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys this control handles itself win over the window's shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        const bool alt = key->modifiers().testFlag(Qt::AltModifier);
        const std::uint16_t vk = VirtualKeyCode(*key);
        const bool own = !alt
            && ((ctrl && (vk == 'A' || vk == 'C' || vk == 'V' || vk == 'X' || vk == VK_INSERT))
                || (!ctrl
                    && ((!key->text().isEmpty() && key->text().front().isPrint()) || vk == VK_BACK || vk == VK_RETURN
                        || vk == VK_DELETE || vk == VK_INSERT))
                || (vk >= VK_PRIOR && vk <= VK_DOWN));
        if (own) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TRichEdit::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        Guarded([&] { WMNCHitTest(point); });
        break;
    }
    case QEvent::Wheel: {
        const QPoint point = static_cast<QWheelEvent*>(event)->position().toPoint();
        Guarded([&] { WMNCHitTest(point); });
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TRichEdit::paintEvent(QPaintEvent* event)
{
    Guarded([&] { WMPaint(event); });
    // The caret goes over the finished picture, as the platform draws it.
    if (CaretShown()) {
        QPainter painter(viewport());
        const QRect caret = CaretRect();
        const QColor back = ColorToQColor(m_color, StandardLightColors());
        painter.fillRect(caret, QColor(255 - back.red(), 255 - back.green(), 255 - back.blue()));
        m_drawnCaret = caret;
    }
}

void TRichEdit::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    std::uint16_t key = VirtualKeyCode(*event);
    const TShiftState shift = KeyShiftState(event->modifiers());
    if (key != 0)
        Guarded([&] { WMKeyDown(key, shift); });

    // The characters the key types arrive as messages of their own, also
    // when the key-down handling failed or swallowed the key. Delete types
    // nothing on this platform's model.
    if (event->key() == Qt::Key_Delete)
        return;
    for (char32_t c : FromQString(event->text())) {
        Guarded([&] { WMChar(c); });
    }
}

void TRichEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    Guarded([&] { WMSetFocus(event->reason()); });
    viewport()->update();
}

void TRichEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_stillFocusedControl = event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    m_blinkTimer.stop();
    m_dragging = false;
    m_autoScrollTimer.stop();
    viewport()->update();
}

void TRichEdit::mousePressEvent(QMouseEvent* event)
{
    Guarded([&] {
        if (event->button() == Qt::LeftButton) {
            const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
            moveCaret(PositionAt(event->position().toPoint()), extend);
            m_dragging = true;
            m_dragPoint = event->position().toPoint();
        }
        raiseMouseDown(event, false);
    });
    event->accept();
}

void TRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !event->buttons().testFlag(Qt::LeftButton))
        return;
    m_dragPoint = event->position().toPoint();
    Guarded([&] { moveCaret(PositionAt(m_dragPoint), true); });
    if (viewport()->rect().contains(m_dragPoint))
        m_autoScrollTimer.stop();
    else if (!m_autoScrollTimer.isActive())
        m_autoScrollTimer.start();
}

void TRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_autoScrollTimer.stop();
    }
}

void TRichEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    Guarded([&] {
        if (event->button() == Qt::LeftButton) {
            const QPoint point = event->position().toPoint();
            const int pos = PositionAt(point);
            if (wordStart(pos) < wordEnd(pos))
                selectRange(wordStart(pos), wordEnd(pos));
            else
                selectCharacterAt(point, pos);
            m_dragging = false;
        }
        raiseMouseDown(event, true);
    });
    event->accept();
}

void TRichEdit::wheelEvent(QWheelEvent* event)
{
    bool handled = true; // an error in a handler ends the message too
    Guarded([&] { handled = mouseWheel(event); });
    if (handled)
        event->accept();
    else
        QAbstractScrollArea::wheelEvent(event);
}

void TRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    const bool selected = m_doc.SelLength() > 0;
    // A read-only view offers only what can work in it: the editing
    // commands could never be enabled there.
    const bool editable = !m_readOnly;
    QMenu menu(this);
    QAction* cut = nullptr;
    QAction* paste = nullptr;
    QAction* remove = nullptr;
    if (editable) {
        cut = menu.addAction(tr("Cu&t"));
        cut->setEnabled(selected);
    }
    QAction* copy = menu.addAction(tr("&Copy"));
    copy->setEnabled(selected);
    if (editable) {
        paste = menu.addAction(tr("&Paste"));
        paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
        remove = menu.addAction(tr("&Delete"));
        remove->setEnabled(selected);
    }
    menu.addSeparator();
    QAction* all = menu.addAction(tr("Select &All"));
    all->setEnabled(m_doc.Length() > 0);
    // Commands other parts of the program attach to the view (addAction).
    const QList<QAction*> attached = actions();
    if (!attached.isEmpty()) {
        menu.addSeparator();
        menu.addActions(attached);
    }

    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                  : viewport()->mapToGlobal(CaretRect().bottomLeft());
    m_menuOpen = true;
    QAction* chosen = menu.exec(at);
    m_menuOpen = false;
    Guarded([&] {
        if (!chosen)
            return;
        if (chosen == cut)
            CutToClipboard();
        else if (chosen == copy)
            CopyToClipboard();
        else if (chosen == paste)
            PasteFromClipboard();
        else if (chosen == remove)
            replaceSelection(std::u32string_view());
        else if (chosen == all)
            SelectAll();
    });
    viewport()->update();
}

void TRichEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Guarded([&] { updateScrollBars(); });
}

void TRichEdit::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TRichEdit::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        if (m_fontSettled)
            updateFontMetrics();
        m_layouts.clear();
        Guarded([&] { updateScrollBars(); });
        viewport()->update();
        break;
    case QEvent::ApplicationPaletteChange:
        // The other controls' system colours follow the desktop; this view's
        // own stay those of the standard light palette.
        SyncSystemColors(QApplication::palette());
        break;
    default:
        break;
    }
}

// --- private --------------------------------------------------------------------

void TRichEdit::documentChanged()
{
    Guarded([&] { syncDocument(); });
    viewport()->update();
    AccessibleTextChanged(this);
}

void TRichEdit::blinkCaret()
{
    m_blinkOn = !m_blinkOn;
    if (!m_caretHidden)
        viewport()->update(m_blinkOn ? CaretRect() : m_drawnCaret);
}

void TRichEdit::autoScroll()
{
    if (!m_dragging) {
        m_autoScrollTimer.stop();
        return;
    }
    QScrollBar* v = verticalScrollBar();
    if (m_dragPoint.y() < 0)
        v->setValue(v->value() - lineHeight());
    else if (m_dragPoint.y() >= viewport()->height())
        v->setValue(v->value() + lineHeight());
    QScrollBar* h = horizontalScrollBar();
    if (m_dragPoint.x() < 0)
        h->setValue(h->value() - static_cast<int>(charWidth()));
    else if (m_dragPoint.x() >= viewport()->width())
        h->setValue(h->value() + static_cast<int>(charWidth()));
    Guarded([&] { moveCaret(PositionAt(m_dragPoint), true); });
}

void TRichEdit::ensureLines() const
{
    if (m_linesRevision == m_doc.Revision())
        return;
    m_lineStarts = m_doc.LineStarts();
    // Wide characters (East Asian scripts, emoji) take two cells of the
    // fixed pitch, and a user-perceived character of several (a letter and
    // its accents, an emoji sequence) one cell or two, so the widest line is
    // counted in cells, not characters.
    const std::u32string_view text = m_doc.Text();
    int widest = 0;
    for (int i = 0; i < lineCount(); ++i) {
        const std::u32string_view characters
            = text.substr(static_cast<std::size_t>(lineStart(i)), static_cast<std::size_t>(lineEnd(i) - lineStart(i)));
        widest = std::max(widest, TextCells(characters));
    }
    m_maxColumns = widest;
    m_layouts.clear();
    m_linesRevision = m_doc.Revision();
}

void TRichEdit::syncDocument()
{
    // Always: a paint or caret query since the change may have brought the
    // line table up to date already, but never the scroll bars.
    m_doc.AcknowledgeChange();
    updateScrollBars();
    if (m_showFromStart) {
        m_showFromStart = false;
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    }
}

void TRichEdit::updateScrollBars()
{
    ensureLines();
    const QSize view = viewport()->size();
    if (m_doc.Length() == 0 && !m_fontSettled) {
        // Nothing to scroll, and nothing yet measured.
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const int height = lineCount() * lineHeight();
    // The widest line by the font's cell: the font is fixed-pitch, so this is
    // exact without laying out lines that are not on screen.
    const int width = kMargin + static_cast<int>(std::ceil(m_maxColumns * charWidth())) + kMargin;
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, height - view.height()));
    v->setPageStep(view.height());
    v->setSingleStep(lineHeight());
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, width - view.width()));
    h->setPageStep(view.width());
    h->setSingleStep(std::max(1, static_cast<int>(charWidth())));
}

void TRichEdit::settleFont() const
{
    if (m_fontSettled)
        return;
    m_fontSettled = true;
    auto* self = const_cast<TRichEdit*>(this);
    const QFont settled = toQFont(m_font);
    if (settled == font())
        self->updateFontMetrics();
    else
        self->setFont(settled); // measured on its change
}

void TRichEdit::updateFontMetrics()
{
    const QFontMetricsF metrics(font());
    m_lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent()));
    m_charWidth = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('0')));
}

int TRichEdit::lineOf(int pos) const
{
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), pos);
    return std::max(0, static_cast<int>(it - m_lineStarts.begin()) - 1);
}

int TRichEdit::lineEnd(int line) const
{
    return line + 1 < lineCount() ? lineStart(line + 1) - 2 : m_doc.Length();
}

const LaidOutLine& TRichEdit::layoutFor(int line) const
{
    settleFont();
    auto& slot = m_layouts[line];
    if (!slot)
        slot = LayOut(lineStart(line), lineEnd(line), font(), nullptr);
    return *slot;
}

std::unique_ptr<LaidOutLine> TRichEdit::LayOut(
    int start, int end, const QFont& font, QPaintDevice* device, double wrapWidth) const
{
    const std::u32string_view characters
        = std::u32string_view(m_doc.Text())
              .substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    std::vector<LaidOutLine::Format> formats;
    m_doc.ForEachRun(start, end, [&](int from, int to, const CharAttributes& attributes) {
        formats.push_back({from - start, to - start, CharFormat(attributes)});
    });
    std::vector<std::pair<int, int>> fields = m_doc.Fields(start, end);
    for (auto& [from, to] : fields) {
        from -= start;
        to -= start;
    }
    return std::make_unique<LaidOutLine>(characters, font, device, formats, fields, wrapWidth);
}

int TRichEdit::clusterStep(int pos, int direction) const
{
    const int line = lineOf(pos);
    const int start = lineStart(line);
    const std::vector<int>& boundaries = layoutFor(line).Boundaries();
    const int column = pos - start;
    if (direction > 0) {
        const auto it = std::upper_bound(boundaries.begin(), boundaries.end(), column);
        return it == boundaries.end() ? pos : start + *it;
    }
    const auto it = std::lower_bound(boundaries.begin(), boundaries.end(), column);
    return it == boundaries.begin() ? pos : start + *(it - 1);
}

int TRichEdit::snapToCluster(int pos, bool up) const
{
    const int line = lineOf(pos);
    const int column = pos - lineStart(line);
    if (column <= 0 || pos >= lineEnd(line))
        return pos;
    const std::vector<int>& boundaries = layoutFor(line).Boundaries();
    if (std::binary_search(boundaries.begin(), boundaries.end(), column))
        return pos;
    return clusterStep(pos, up ? 1 : -1);
}

void TRichEdit::paintHighlights(QPainter& painter, int line, double left, int y) const
{
    const std::vector<Highlight>& highlights = Highlights();
    if (highlights.empty())
        return;
    const int start = lineStart(line);
    const int end = lineEnd(line);
    // In order and apart, so their ends are in order too.
    auto it = std::upper_bound(
        highlights.begin(), highlights.end(), start, [](int pos, const Highlight& h) { return pos < h.end; });
    const LaidOutLine& laidOut = layoutFor(line);
    for (; it != highlights.end() && it->start < end; ++it) {
        for (const auto& [from, to] : laidOut.Spans(std::max(it->start, start) - start, std::min(it->end, end) - start))
            painter.fillRect(QRectF(left + from, y, to - from, lineHeight()).toAlignedRect(), it->color);
    }
}

QTextCharFormat TRichEdit::CharFormat(const CharAttributes& attributes) const
{
    return CharFormatOf(attributes, ColorToQColor(m_font.Color, StandardLightColors()));
}

double TRichEdit::xOf(int pos) const
{
    const int line = lineOf(pos);
    const int column = std::min(pos, lineEnd(line)) - lineStart(line);
    return layoutFor(line).XOf(column);
}

TRichEdit::Ends TRichEdit::selectionEnds() const
{
    if (std::min(m_anchor, m_caretPos) == m_doc.SelStart() && std::max(m_anchor, m_caretPos) == m_doc.SelEnd())
        return {m_anchor, m_caretPos};
    // The selection was set from outside (the sink, a descendant): the caret
    // stands at its end.
    return {m_doc.SelStart(), m_doc.SelEnd()};
}

void TRichEdit::moveCaret(int pos, bool extend)
{
    selectRange(extend ? selectionEnds().anchor : pos, pos);
}

void TRichEdit::selectRange(int anchor, int caret)
{
    const int length = m_doc.Length();
    // Never leave an end between the two characters of a line break, nor
    // inside a user-perceived character: a selection takes it whole.
    ensureLines();
    auto snap = [&](int pos, bool up) {
        pos = std::clamp(pos, 0, length);
        return isLineBreakAt(m_doc.Text(), pos - 1) ? pos - 1 : snapToCluster(pos, up);
    };
    m_anchor = snap(anchor, anchor > caret);
    m_caretPos = snap(caret, caret > anchor);
    m_doc.SetSelection(std::min(m_anchor, m_caretPos), std::max(m_anchor, m_caretPos));
    restartCaret();
    ScrollCaretIntoView();
    viewport()->update();
}

void TRichEdit::replaceSelection(std::u32string_view text)
{
    if (m_readOnly)
        return;
    m_doc.SetSelText(text);
    m_anchor = m_caretPos = m_doc.SelStart();
    m_goalX = -1;
    restartCaret();
    ScrollCaretIntoView();
}

void TRichEdit::restartCaret()
{
    m_caretHidden = false;
    m_blinkOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blinkTimer.start(flash / 2);
    else
        m_blinkTimer.stop();
    if (!m_drawnCaret.isNull())
        viewport()->update(m_drawnCaret);
    viewport()->update(CaretRect());
}

void TRichEdit::selectCharacterAt(QPoint point, int pos)
{
    // Outside a word (an emoji, a sign) the character under the pointer is
    // selected on its own: the one before or after the nearest caret
    // position, whichever is drawn there. Spaces select nothing.
    const int line = lineOf(pos);
    const int start = lineStart(line);
    const double x = point.x() - kMargin + horizontalScrollBar()->value();
    for (const auto& [from, to] : {std::pair {pos, clusterStep(pos, 1)}, std::pair {clusterStep(pos, -1), pos}}) {
        if (from >= to || to > lineEnd(line)
            || (to - from == 1 && QChar::isSpace(m_doc.Text()[static_cast<std::size_t>(from)])))
            continue;
        for (const auto& [x0, x1] : layoutFor(line).Spans(from - start, to - start)) {
            if (x >= x0 && x < x1) {
                selectRange(from, to);
                return;
            }
        }
    }
}

int TRichEdit::wordStart(int pos) const
{
    const std::u32string& text = m_doc.Text();
    while (pos > 0 && isWordChar(text[static_cast<std::size_t>(pos) - 1]))
        --pos;
    return pos;
}

int TRichEdit::wordEnd(int pos) const
{
    const std::u32string& text = m_doc.Text();
    while (pos < m_doc.Length() && isWordChar(text[static_cast<std::size_t>(pos)]))
        ++pos;
    return pos;
}

int TRichEdit::linesPerPage() const
{
    return std::max(1, viewport()->height() / lineHeight() - 1);
}

bool TRichEdit::selectionShown() const
{
    // Like the platform's rich edit, the selection shows only while the control has the focus.
    return hasFocus() || m_menuOpen;
}

void TRichEdit::keyDownDefault(std::uint16_t key, TShiftState shift)
{
    const bool ctrl = shift.Contains(TShiftFlag::ssCtrl);
    const bool extend = shift.Contains(TShiftFlag::ssShift);
    if (shift.Contains(TShiftFlag::ssAlt))
        return;
    ensureLines();
    const Ends ends = selectionEnds();
    const int caret = ends.caret;
    const int line = lineOf(caret);
    const bool vertical = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
    if (!vertical)
        m_goalX = -1;

    auto moveLines = [&](int delta) {
        if (m_goalX < 0)
            m_goalX = xOf(caret);
        const int target = std::clamp(line + delta, 0, lineCount() - 1);
        const double goal = m_goalX;
        moveCaret(lineStart(target) + layoutFor(target).ColumnAt(goal), extend);
        m_goalX = goal;
    };

    switch (key) {
    case VK_LEFT:
        if (!extend && m_doc.SelLength() > 0)
            moveCaret(m_doc.SelStart(), false);
        else if (ctrl) {
            // Back over what separates the words, then to the start of the word.
            int pos = caret;
            while (pos > 0 && !isWordChar(m_doc.Text()[static_cast<std::size_t>(pos) - 1]))
                --pos;
            moveCaret(wordStart(pos), extend);
        } else
            moveCaret(isLineBreakAt(m_doc.Text(), caret - 2) ? caret - 2 : clusterStep(caret, -1), extend);
        break;
    case VK_RIGHT:
        if (!extend && m_doc.SelLength() > 0)
            moveCaret(m_doc.SelEnd(), false);
        else if (ctrl) {
            int pos = wordEnd(caret);
            while (pos < m_doc.Length() && !isWordChar(m_doc.Text()[static_cast<std::size_t>(pos)]))
                ++pos;
            moveCaret(pos, extend);
        } else
            moveCaret(isLineBreakAt(m_doc.Text(), caret) ? caret + 2 : clusterStep(caret, 1), extend);
        break;
    case VK_UP:
        moveLines(-1);
        break;
    case VK_DOWN:
        moveLines(1);
        break;
    case VK_PRIOR:
        verticalScrollBar()->setValue(verticalScrollBar()->value() - linesPerPage() * lineHeight());
        moveLines(-linesPerPage());
        break;
    case VK_NEXT:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + linesPerPage() * lineHeight());
        moveLines(linesPerPage());
        break;
    case VK_HOME:
        moveCaret(ctrl ? 0 : lineStart(line), extend);
        break;
    case VK_END:
        moveCaret(ctrl ? m_doc.Length() : lineEnd(line), extend);
        break;
    case VK_DELETE:
        if (extend)
            CutToClipboard();
        else if (!m_readOnly) {
            if (m_doc.SelLength() == 0)
                m_doc.SetSelection(caret, isLineBreakAt(m_doc.Text(), caret) ? caret + 2 : clusterStep(caret, 1));
            replaceSelection(std::u32string_view());
        }
        break;
    case VK_INSERT:
        if (ctrl)
            CopyToClipboard();
        else if (extend)
            PasteFromClipboard();
        break;
    case 'A':
        if (ctrl)
            SelectAll();
        break;
    case 'C':
        if (ctrl)
            CopyToClipboard();
        break;
    case 'V':
        if (ctrl)
            PasteFromClipboard();
        break;
    case 'X':
        if (ctrl)
            CutToClipboard();
        break;
    default:
        break;
    }
}

void TRichEdit::charDefault(char32_t key)
{
    if (m_readOnly)
        return;
    if (key == VK_BACK) {
        const int caret = m_doc.SelStart();
        if (m_doc.SelLength() == 0 && caret > 0)
            m_doc.SetSelection(caret - (isLineBreakAt(m_doc.Text(), caret - 2) ? 2 : 1), caret);
        replaceSelection(std::u32string_view());
    } else if (key == VK_RETURN) {
        replaceSelection(U"\r\n");
    } else if (key == VK_TAB || key >= 32) {
        replaceSelection(std::u32string_view(&key, 1));
    }
    // Other control characters type nothing.
}

void TRichEdit::raiseMouseDown(QMouseEvent* event, bool doubleClick)
{
    TMouseButton button;
    switch (event->button()) {
    case Qt::LeftButton:
        button = TMouseButton::mbLeft;
        break;
    case Qt::RightButton:
        button = TMouseButton::mbRight;
        break;
    case Qt::MiddleButton:
        button = TMouseButton::mbMiddle;
        break;
    default:
        return;
    }
    if (OnMouseDown) {
        const QPoint point = event->position().toPoint();
        OnMouseDown(this, button, mouseShiftState(*event, doubleClick), point.x(), point.y());
    }
}

bool TRichEdit::mouseWheel(QWheelEvent* event)
{
    // One wheel-down or wheel-up event for every full notch of 120 units; the
    // rest is carried to the next message, so two half notches make one.
    m_wheelAccumulator += event->angleDelta().y();
    const TShiftState shift = KeyShiftState(event->modifiers());
    const QPoint global = event->globalPosition().toPoint();
    bool handled = false;
    while (std::abs(m_wheelAccumulator) >= kWheelDelta) {
        const bool down = m_wheelAccumulator < 0;
        m_wheelAccumulator += down ? kWheelDelta : -kWheelDelta;
        bool notchHandled = false;
        const TMouseWheelUpDownEvent& handler = down ? OnMouseWheelDown : OnMouseWheelUp;
        if (handler)
            handler(this, shift, TPoint {global.x(), global.y()}, notchHandled);
        handled = handled || notchHandled;
    }
    return handled;
}
