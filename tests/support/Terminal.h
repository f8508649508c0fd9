#pragma once

#include "support/Process.h"

#include <QProcess>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal for one standard stream of a program under test: the
// program sees a terminal, the test reads what it wrote. It is raw, so bytes
// arrive as written (no CR added before LF).
class Terminal final {
public:
    Terminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_path = ::ptsname(m_master);
        // Held open by the test as well, so the settings stay and reading never fails once the program is gone.
        m_slave = ::open(m_path.c_str(), O_RDWR | O_NOCTTY);
        termios settings {};
        if (m_slave < 0 || ::tcgetattr(m_slave, &settings) != 0)
            return;
        ::cfmakeraw(&settings);
        if (::tcsetattr(m_slave, TCSANOW, &settings) != 0)
            return;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_ready = true;
    }
    ~Terminal()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Ready() const { return m_ready; }
    QString Path() const { return QString::fromStdString(m_path); }

    // What was written since the last call, without waiting.
    std::string Take()
    {
        std::string out;
        char buf[4096];
        for (ssize_t n; (n = ::read(m_master, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        return out;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    bool m_ready = false;
};

inline constexpr const char* kNoTerminal = "no pseudo-terminal available here";

// Runs a program with standard output and standard error each on a terminal
// of its own when one is given, else on a pipe.
inline ProcessOutcome RunOnTerminals(const QString& program, const QStringList& arguments, Terminal* out, Terminal* err,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (out)
        process.setStandardOutputFile(out->Path());
    if (err)
        process.setStandardErrorFile(err->Path());
    process.start(program, arguments);
    ProcessOutcome r;
    // A terminal holds little: read while it runs.
    for (int waited = 0; !process.waitForFinished(20) && waited < 30000; waited += 20) {
        if (out)
            r.out += out->Take();
        if (err)
            r.err += err->Take();
    }
    r.exitCode = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        ? process.exitCode()
        : -1;
    r.out += out ? out->Take() : process.readAllStandardOutput().toStdString();
    r.err += err ? err->Take() : process.readAllStandardError().toStdString();
    return r;
}
