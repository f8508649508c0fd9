#pragma once

#include <QApplication>
#include <QWidget>
#include <QWindow>

// QtGui's entry for a mouse event that comes from the window system, the one
// Qt's own test library uses: Qt finds the widget under the point, and a
// right press also becomes the context menu event a real one does.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
    Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace Input {

// A press and release of `button` at `pos` of `widget`, delivered to its
// window as the window system delivers it. Every call is later than the one
// before by more than a double-click's interval.
inline void WindowClick(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    static int timestamp = 0;
    QWidget* window = widget->window();
    QWindow* handle = window->windowHandle();
    const QPointF local = widget->mapTo(window, QPointF(pos));
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    timestamp += 10000;
    qt_handleMouseEvent(handle, local, global, button, button, QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
    qt_handleMouseEvent(
        handle, local, global, Qt::NoButton, button, QEvent::MouseButtonRelease, Qt::NoModifier, timestamp + 1);
}

} // namespace Input
