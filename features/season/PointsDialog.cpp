/*
 * Provides a modal dialog with a line edit for a custom points list, a label under it for the
 * parse error, and OK and Cancel buttons. Each change of the text parses it again with
 * ParsePointsScheme. That parse sets the message and enables OK only when the list parses. Ask
 * runs the dialog and returns the text as typed.
 */
#include "features/season/PointsDialog.h"

#include "season/Standings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PointsDialog::PointsDialog(QWidget* parent, const std::string& current)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Custom points"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt
        = new QLabel(QStringLiteral("&Points for first, second, third place and so on, separated by commas:"), this);
    m_edit = new QLineEdit(QString::fromStdString(current), this);
    // A list is at most 100 numbers; this leaves room for spaces and typing.
    m_edit->setMaxLength(1000);
    // The "&P" mnemonic in the prompt moves the focus to the edit.
    prompt->setBuddy(m_edit);
    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    // Room for a message of a few lines, so that the dialog need not grow
    // under the user's typing.
    m_problem->setMinimumHeight(m_problem->fontMetrics().lineSpacing() * 3);
    m_edit->setMinimumWidth(m_edit->fontMetrics().averageCharWidth() * 60);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(prompt);
    layout->addWidget(m_edit);
    layout->addWidget(m_problem);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_edit, &QLineEdit::textChanged, this, &PointsDialog::check);
    // Called once here, so the starting text already sets the message and OK's state before the
    // first keystroke.
    check();
}

std::string PointsDialog::Text() const
{
    return m_edit->text().toStdString();
}

QString PointsDialog::Problem() const
{
    return m_problem->text();
}

void PointsDialog::check()
{
    std::string error;
    const std::optional<PointsScheme> scheme = ParsePointsScheme(Text(), &error);
    m_problem->setText(scheme ? QString() : QString::fromStdString(error));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(scheme.has_value());
}

std::optional<std::string> PointsDialog::Ask(QWidget* parent, const std::string& current)
{
    PointsDialog dialog(parent, current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The raw text is returned, not the parsed scheme, so the caller parses it again.
    return dialog.Text();
}
