#include "platform/widgets/Form.h"

#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/SystemPalette.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// The layouts are given for a window font whose text height is 13.
constexpr int designTextHeight = 13;
// The system sans that fontconfig substitutes for the design font is most
// often Noto Sans (the package recommends fonts-noto-core, which apt installs
// by default), whose text height at the design font's 11 pixels is 15: the
// form's font then scales to 13 pixels. Any other face still scales right,
// at the cost of a second font loaded.
constexpr int designPixelSize = 11;
constexpr int likelyTextHeight = 15;

int mulDiv(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

bool InFormBeingBuilt(const QWidget* parent)
{
    const auto* form = qobject_cast<const TForm*>(parent);
    return form && form->Loading();
}

TForm::TForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetFont(m_font);
    SetColor(m_color);
    qApp->installEventFilter(this);
}

TForm::~TForm()
{
    qApp->removeEventFilter(this);
}

QMargins TForm::Frame()
{
    return QMargins(4, 30, 4, 4);
}

void TForm::SetLeft(int left)
{
    move(left, y());
}

void TForm::SetTop(int top)
{
    move(x(), top);
}

int TForm::Width() const
{
    return width() + Frame().left() + Frame().right();
}

void TForm::SetWidth(int width)
{
    resize(clientLength(width, availableOuterSize().width(), Frame().left() + Frame().right(), kMinimumClient.width()),
        height());
    layoutControls();
}

int TForm::Height() const
{
    return height() + Frame().top() + Frame().bottom();
}

void TForm::SetHeight(int height)
{
    resize(width(),
        clientLength(height, availableOuterSize().height(), Frame().top() + Frame().bottom(), kMinimumClient.height()));
    layoutControls();
}

int TForm::clientLength(int outer, int available, int frame, int minimum)
{
    // In 64 bits: the smallest int less the frame must not wrap around to a
    // huge window. A length of zero or less (a damaged setting, say) would
    // leave a window nobody can see or grab; it keeps the smallest usable one.
    const long long client = std::min<long long>(outer, available) - frame;
    return static_cast<int>(std::max<long long>(minimum, client));
}

QSize TForm::availableOuterSize() const
{
    // The stored layout is taken as designed. Later sizes beyond the screen
    // (a damaged setting, a larger screen at the last run) would make a
    // window that can't be seen whole, costs memory for pixels nobody sees
    // and is slow to close; they are fitted to the screen's available area.
    constexpr int unlimited = std::numeric_limits<int>::max();
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (m_loading || !s)
        return {unlimited, unlimited};
    return s->availableGeometry().size();
}

void TForm::SetCaption(const std::string& caption)
{
    m_caption = caption;
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetColor(TColor color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorToQColor(color));
    setPalette(p);
    setAutoFillBackground(true);
}

void TForm::SetFont(const TFont& font)
{
    m_font = font;
    setFont(font.ToQFont());
}

void TForm::SetActiveControl(QWidget* control)
{
    m_activeControl = control;
    if (control && isActiveWindow())
        control->setFocus(Qt::OtherFocusReason);
}

void TForm::Place(QWidget* control, int left, int top, int width, int height, TAnchors anchors, int tabOrder)
{
    if (control->parentWidget() != this)
        control->setParent(this);
    m_placements.push_back({control, QRect(left, top, width, height), size(), anchors, TAlign::alNone, tabOrder});
    layoutControls();
    if (!m_loading)
        applyTabOrder();
}

void TForm::AlignBottom(QWidget* control, int height)
{
    if (control->parentWidget() != this)
        control->setParent(this);
    m_placements.push_back({control, QRect(0, 0, 0, height), size(), {}, TAlign::alBottom, -1});
    layoutControls();
}

void TForm::SetBottomInset(QWidget* control, int height)
{
    for (Placement& p : m_placements) {
        if (p.control == control)
            p.bottomInset = height;
    }
    layoutControls();
}

int TForm::Scaled(int value) const
{
    return mulDiv(value, m_scaleNumerator, designTextHeight);
}

void TForm::AfterConstruction()
{
    if (m_loading)
        endLoading();
    Guarded([&] {
        if (OnCreate)
            OnCreate(this);
    });
}

// The design font's text height, which sets the scale. Only the scaled font
// is ever drawn with, so its face is loaded first, at the size the design
// most likely scales to, and the design size's height is read from it: one
// font loaded, not two, when the guess holds (and two, as otherwise, when not).
int TForm::designFontTextHeight() const
{
    // The guess is worked out for sizes a screen can show; others (a damaged
    // font) are measured as they are.
    constexpr int largestGuessed = 4096;
    if (m_font.Height < -largestGuessed || m_font.Height > largestGuessed)
        return m_font.TextHeight();
    TFont likely = m_font;
    const int size = std::abs(m_font.Height);
    likely.Height = (m_font.Height < 0 ? -1 : 1)
        * mulDiv(size, mulDiv(size, likelyTextHeight, designPixelSize), designTextHeight);
    return m_font.TextHeightFromFaceOf(likely.ToQFont());
}

void TForm::endLoading()
{
    m_loading = false;
    m_scaleNumerator = std::max(1, designFontTextHeight());
    if (m_scaleNumerator != designTextHeight) {
        // Controls with their own font are scaled as the window's is; the
        // others inherit the scaled window font.
        for (const Placement& p : m_placements) {
            if (p.control && p.control->testAttribute(Qt::WA_SetFont) && p.control->font().pixelSize() > 0) {
                QFont f = p.control->font();
                f.setPixelSize(std::max(1, Scaled(f.pixelSize())));
                p.control->setFont(f);
            }
        }
        TFont scaledFont = m_font;
        scaledFont.Height = Scaled(m_font.Height);
        SetFont(scaledFont);
        for (Placement& p : m_placements) {
            p.rect = QRect(Scaled(p.rect.x()), Scaled(p.rect.y()), Scaled(p.rect.width()), Scaled(p.rect.height()));
            p.client = QSize(Scaled(p.client.width()), Scaled(p.client.height()));
        }
        resize(Scaled(width()), Scaled(height()));
    }
    // Controls made while the form was built measure the font they show now
    // (whether or not it changed), before the layout places them.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->ensurePolished();
    layoutControls();
    applyTabOrder();
}

void TForm::layoutControls()
{
    const int w = width();
    const int h = height();
    for (const Placement& p : m_placements) {
        if (!p.control)
            continue;
        if (p.align == TAlign::alBottom) {
            p.control->setGeometry(0, h - p.rect.height(), w, p.rect.height());
            continue;
        }
        // Anchored to both sides: keeps both distances and stretches; to the
        // far side only: moves with it; to neither: keeps its relative centre.
        auto axis = [](int pos, int len, int grow, bool nearSide, bool farSide, int& outPos, int& outLen) {
            outPos = pos;
            outLen = len;
            if (nearSide && farSide)
                outLen = std::max(0, len + grow);
            else if (farSide)
                outPos = pos + grow;
            else if (!nearSide)
                outPos = pos + grow / 2;
        };
        int x = 0, cw = 0, y = 0, ch = 0;
        axis(p.rect.x(), p.rect.width(), w - p.client.width(), p.anchors.Contains(TAnchorKind::akLeft),
            p.anchors.Contains(TAnchorKind::akRight), x, cw);
        axis(p.rect.y(), p.rect.height(), h - p.client.height(), p.anchors.Contains(TAnchorKind::akTop),
            p.anchors.Contains(TAnchorKind::akBottom), y, ch);
        p.control->setGeometry(x, y, cw, std::max(0, ch - p.bottomInset));
    }
}

void TForm::applyTabOrder()
{
    std::vector<const Placement*> ordered;
    for (const Placement& p : m_placements) {
        if (p.control && p.tabOrder >= 0)
            ordered.push_back(&p);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    for (std::size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1]->control, ordered[i]->control);
}

void TForm::setVisible(bool visible)
{
    if (visible && m_loading)
        endLoading();
    if (visible && !isVisible() && m_position == TPosition::poScreenCenter) {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (s) {
            const QRect area = s->geometry();
            move(area.x() + std::max(0, (area.width() - Width()) / 2),
                area.y() + std::max(0, (area.height() - Height()) / 2));
        }
    }
    QWidget::setVisible(visible);
    if (visible && !m_focusGiven && m_activeControl) {
        m_focusGiven = true;
        m_activeControl->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TForm::closeEvent(QCloseEvent* event)
{
    TCloseAction action = TCloseAction::caHide;
    bool handled = false;
    Guarded([&] {
        if (OnClose)
            OnClose(this, action);
        handled = true;
    });
    // A failing close handler keeps the window open, as caNone does. When it
    // fails again at the very next close, the window closes all the same:
    // a handler that can never succeed (settings that can't be saved) must
    // not keep the user from quitting.
    const bool failedBefore = m_closeFailed;
    m_closeFailed = !handled;
    if ((!handled && !failedBefore) || action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    if (action == TCloseAction::caMinimize) {
        event->ignore();
        showMinimized();
        return;
    }
    event->accept();
    emit Closed();
    if (action == TCloseAction::caFree)
        deleteLater();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

bool TForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_activeControl && !focusWidget())
        m_activeControl->setFocus(Qt::ActiveWindowFocusReason);
    return QWidget::event(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType() && !m_redirecting)
        return redirectWheel(static_cast<QWidget*>(watched), event);
    return QWidget::eventFilter(watched, event);
}

// Wheel input goes to the control that has the keyboard focus, whichever
// control the pointer is over; a scroll area takes it at its viewport, where
// the mouse would have delivered it.
bool TForm::redirectWheel(QWidget* receiver, QEvent* event)
{
    if (receiver->window() != this)
        return false;
    QWidget* focus = focusWidget();
    if (!focus || focus == receiver || focus->isAncestorOf(receiver))
        return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // A message the focused control left unused travels on to its parents.
    // Over a child it started there, so it has been offered to the focused
    // control already: once is all it gets.
    if (receiver->isAncestorOf(focus) && receiver->childAt(wheel->position().toPoint()))
        return false;
    QWidget* target = focus;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(focus))
        target = area->viewport();
    const QPointF position = target->mapFromGlobal(wheel->globalPosition());
    QWheelEvent copy(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
        wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
    m_redirecting = true;
    QApplication::sendEvent(target, &copy);
    m_redirecting = false;
    return true;
}
