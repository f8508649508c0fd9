#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// User input delivered as the window system would deliver it (the test
// programs do not link Qt's test library).
namespace Input {

inline void Send(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void Click(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    Send(target, QEvent::MouseButtonPress, pos, button);
    Send(target, QEvent::MouseButtonRelease, pos, button);
}

inline void DoubleClick(QWidget* target, QPoint pos)
{
    Click(target, pos);
    Send(target, QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    Send(target, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

inline void Key(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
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
