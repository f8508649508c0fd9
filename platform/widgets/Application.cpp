#include "platform/widgets/Application.h"

#include "platform/widgets/Accessibility.h"
#include "platform/widgets/ShellIcons.h"
#include "platform/widgets/SystemPalette.h"

#include <QApplication>
#include <QEventLoop>

TApplication Application;

void TApplication::Initialize()
{
    SyncSystemColors(QApplication::palette());
    ShellIcons::PrepareTheme();
    InstallAccessibility();
}

void TApplication::SetTitle(const std::string& title)
{
    m_title = title;
    // The application's name, not its display name: X11 window titles get the
    // display name appended ("Caption — Ranqor"), while a window's caption is
    // shown as it stands. The display name falls back to this name.
    QCoreApplication::setApplicationName(QString::fromStdString(title));
}

void TApplication::formCreated(TForm* form)
{
    if (!m_mainForm)
        m_mainForm = form;
    form->AfterConstruction();
}

void TApplication::Run()
{
    if (!m_mainForm)
        return;
    QEventLoop loop;
    QObject::connect(m_mainForm, &TForm::Closed, &loop, &QEventLoop::quit);
    QObject::connect(m_mainForm, &QObject::destroyed, &loop, &QEventLoop::quit);
    m_mainForm->show();
    // The first window of a program started by the user is active; without a
    // window manager nobody else would activate it, and the active control
    // would never get the focus.
    m_mainForm->activateWindow();
    if (m_mainForm && m_mainForm->isVisible())
        loop.exec();
}
