/*
 * Answers a Yes/No question through the installed answerer when one is set, or otherwise through a
 * modal message box whose default is No.
 */
#include "platform/widgets/Question.h"

#include "platform/widgets/ShellIcons.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QuestionAnswerer g_answerer;
} // namespace

QuestionAnswerer SetQuestionAnswerer(QuestionAnswerer answerer)
{
    // The old answerer is handed back so a caller can restore it afterwards.
    QuestionAnswerer previous = std::move(g_answerer);
    g_answerer = std::move(answerer);
    return previous;
}

bool AskYesNo(const std::string& text)
{
    // An installed answerer means no box is ever shown.
    if (g_answerer)
        return g_answerer(text);
    ShellIcons::PrepareTheme();
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), QString::fromStdString(text),
        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText); // it quotes file names
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
