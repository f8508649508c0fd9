#pragma once

#include "platform/widgets/SystemPalette.h"

#include <QApplication>
#include <QPalette>

// A dark desktop theme for the life of the object: the application palette
// turns dark, as a dark theme sets it, and the system colours follow it as
// they do at start-up. The palette before is restored afterwards.
class DarkDesktop final {
public:
    DarkDesktop()
        : m_previous(QApplication::palette())
    {
        QPalette dark = m_previous;
        const struct {
            QPalette::ColorRole role;
            QColor colour;
        } roles[] = {
            {QPalette::Window, QColor(49, 54, 59)},
            {QPalette::WindowText, QColor(239, 240, 241)},
            {QPalette::Base, QColor(35, 38, 41)},
            {QPalette::AlternateBase, QColor(42, 46, 50)},
            {QPalette::Text, QColor(239, 240, 241)},
            {QPalette::Button, QColor(49, 54, 59)},
            {QPalette::ButtonText, QColor(239, 240, 241)},
            {QPalette::Highlight, QColor(61, 174, 233)},
            {QPalette::HighlightedText, QColor(252, 252, 252)},
            {QPalette::Light, QColor(64, 70, 76)},
            {QPalette::Dark, QColor(26, 28, 30)},
        };
        for (const auto& r : roles)
            dark.setColor(r.role, r.colour);
        QApplication::setPalette(dark);
        SyncSystemColors(QApplication::palette());
    }
    ~DarkDesktop()
    {
        QApplication::setPalette(m_previous);
        SyncSystemColors(QApplication::palette());
    }
    DarkDesktop(const DarkDesktop&) = delete;
    DarkDesktop& operator=(const DarkDesktop&) = delete;

private:
    QPalette m_previous;
};
