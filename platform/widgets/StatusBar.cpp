#include "platform/widgets/StatusBar.h"

#include "platform/widgets/Accessibility.h"

#include <QLabel>
#include <QSizeGrip>

TStatusBar::TStatusBar(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_grip(new QSizeGrip(this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The bar places the label (resizeEvent). A label without a size of its
    // own is sized to its text when shown, measuring a font that the form
    // being built may not show at all.
    m_label->setGeometry(2, 0, 0, 0);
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
    m_label->setText(QString::fromStdString(text));
    AccessibleNameChanged(this);
}

void TStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize grip = m_grip->sizeHint().boundedTo(size());
    m_grip->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
    m_label->setGeometry(2, 0, std::max(0, width() - grip.width() - 4), height());
}
