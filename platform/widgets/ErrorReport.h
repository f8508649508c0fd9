#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

// The application's error report. Every entry from Qt into the program's own
// code (event overrides, slots, queued calls) runs through Guarded(), so no
// exception crosses a Qt frame: an error that escapes is reported and the
// program goes on with the next message.

// The text the report shows for a message: the message with a full stop added
// when its last character sorts after ".".
std::string ErrorReportText(const std::string& message);

// The report's text as the message box shows it: whole, unless it is longer
// than a box can usefully hold (a time field quoted from a line of 64K
// characters), when its middle is left out. Laying such a text out took the
// box seconds.
QString ShownReportText(const std::string& text);

// Shows the report for an error. The default reporter opens a modal message
// box (caption: the application's title, error icon, OK button); tests swap
// it for a recorder so no box ever blocks them.
void ReportError(const std::exception& error);

using ErrorReporter = std::function<void(const std::string& text)>;
// Installs a reporter that receives the report's text; an empty one restores
// the message box. Returns the previous reporter (empty for the message box).
ErrorReporter SetErrorReporter(ErrorReporter reporter);

template <class Fn> void Guarded(Fn&& fn) noexcept
{
    try {
        fn();
    } catch (const std::exception& e) {
        ReportError(e);
    } catch (...) {
        ReportError(std::runtime_error("Unknown error"));
    }
}
