#include "platform/widgets/ErrorReport.h"

#include "platform/core/Exceptions.h"
#include "platform/widgets/ShellIcons.h"

#include <QApplication>
#include <QMessageBox>

namespace {
ErrorReporter g_reporter;
} // namespace

std::string ErrorReportText(const std::string& message)
{
    // UTF-8: a character outside ASCII ends in a byte of 0x80 or above, so it
    // sorts after "." by its last byte as by its code.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

QString ShownReportText(const std::string& text)
{
    constexpr qsizetype kKept = 480; // characters at each end
    QString shown = QString::fromStdString(text);
    if (shown.size() <= 2 * kKept + 1)
        return shown;
    // Never between the two halves of a character outside the BMP.
    qsizetype head = kKept;
    if (shown.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = shown.size() - kKept;
    if (shown.at(tail).isLowSurrogate())
        ++tail;
    return shown.left(head) + QChar(0x2026) + shown.mid(tail);
}

ErrorReporter SetErrorReporter(ErrorReporter reporter)
{
    ErrorReporter previous = std::move(g_reporter);
    g_reporter = std::move(reporter);
    return previous;
}

void ReportError(const std::exception& error)
{
    const auto* own = dynamic_cast<const Exception*>(&error);
    const std::string text = ErrorReportText(own ? own->Message() : std::string(error.what()));
    if (g_reporter) {
        g_reporter(text);
        return;
    }
    // The platform's standard critical icon, from the same theme at start-up as later.
    ShellIcons::PrepareTheme();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), ShownReportText(text),
        QMessageBox::Ok, QApplication::activeWindow());
    // Messages quote file and competitor names, which are never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
