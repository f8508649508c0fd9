#include "platform/widgets/StatusBar.h"

#include "platform/core/CodePage.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_label(new QLabel(this))
{
    m_label->setTextFormat(Qt::PlainText);
    addWidget(m_label, 1);
    setSizeGripEnabled(true);
    setFocusPolicy(Qt::NoFocus);
}

void TStatusBar::SetSimplePanel(bool simple)
{
    m_simplePanel = simple;
    m_label->setVisible(simple);
}

void TStatusBar::SetSimpleText(const std::string& text)
{
    if (text == m_simpleText)
        return;
    m_simpleText = text;
    m_label->setText(FromCodePage(text));
}
