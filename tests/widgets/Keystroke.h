#pragma once

#include <QApplication>
#include <QWidget>
#include <QWindow>

// QtGui's entry for a key that comes from the window system, the one Qt's own
// test library uses: a press is first offered to the window's shortcuts (after
// the focused widget had its say in a ShortcutOverride), then delivered to the
// focused widget.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
    const QString& text = QString(), bool autorepeat = false, ushort count = 1);

namespace Input {

// A key pressed and released in the window of `widget` as a user types it,
// shortcuts and all. The window must be the active one.
inline void Keystroke(
    QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QWindow* window = widget->window()->windowHandle();
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
}

} // namespace Input
