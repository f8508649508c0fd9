#include "platform/widgets/Application.h"

#include "platform/core/CodePage.h"
#include "platform/widgets/SystemPalette.h"

#include <QApplication>
#include <QEventLoop>

TApplication Application;

void TApplication::Initialize()
{
    SyncSystemColors(QApplication::palette());
}

void TApplication::SetTitle(const std::string& title)
{
    m_title = title;
    QGuiApplication::setApplicationDisplayName(FromCodePage(title));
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
    if (m_mainForm && m_mainForm->isVisible())
        loop.exec();
}
