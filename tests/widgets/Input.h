#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <utility>
#include <vector>

// User input delivered as the window system would deliver it (the test
// programs do not link Qt's test library).
namespace Input {

inline void Send(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, held, modifiers);
    QApplication::sendEvent(target, &event);
}

inline void Click(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Send(target, QEvent::MouseButtonPress, pos, button, modifiers);
    Send(target, QEvent::MouseButtonRelease, pos, button, modifiers);
}

inline void DoubleClick(QWidget* target, QPoint pos)
{
    Click(target, pos);
    Send(target, QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    Send(target, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

inline void Key(QWidget* target, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// A modifier key pressed and released alone. The window system gives each
// event the modifier state from before it: none on the press, the key's own
// flag on the release.
inline void ModifierAlone(QWidget* target, int key, Qt::KeyboardModifier flag)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, flag);
    QApplication::sendEvent(target, &release);
}

// The keys that change only the modifier state, each with its flag.
inline const std::vector<std::pair<int, Qt::KeyboardModifier>>& ModifierKeys()
{
    static const std::vector<std::pair<int, Qt::KeyboardModifier>> keys {{Qt::Key_Shift, Qt::ShiftModifier},
        {Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_Alt, Qt::AltModifier}, {Qt::Key_Meta, Qt::MetaModifier},
        {Qt::Key_AltGr, Qt::GroupSwitchModifier}, {Qt::Key_CapsLock, Qt::NoModifier},
        {Qt::Key_NumLock, Qt::NoModifier}};
    return keys;
}

// One wheel message of `delta` units at `pos` of `target`, delivered as the
// window system's is: a widget that leaves it unaccepted passes it on to its
// parent, up to the window. Qt itself passes on only the messages that come
// from the window system, so the test walks the parents as Qt would.
inline void Wheel(QWidget* target, int delta, QPointF pos)
{
    const QPointF global = target->mapToGlobal(pos);
    for (QWidget* widget = target; widget; widget = widget->parentWidget()) {
        QWheelEvent event(
            pos, global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        const bool delivered = QApplication::sendEvent(widget, &event);
        if ((delivered && event.isAccepted()) || widget->isWindow() || widget->testAttribute(Qt::WA_NoMousePropagation))
            return;
        pos += widget->pos();
    }
}

// The same over the middle of `target`.
inline void Wheel(QWidget* target, int delta)
{
    Wheel(target, delta, QPointF(target->width() / 2.0, target->height() / 2.0));
}

// Lets the window system activate `window`; false when it never becomes active.
inline bool Activate(QWidget* window)
{
    window->activateWindow();
    for (int i = 0; i < 100 && !window->isActiveWindow(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return window->isActiveWindow();
}

} // namespace Input
