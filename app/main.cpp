#include "app/Main.h"

#include "platform/widgets/Application.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool hasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true; // the user chose a platform (offscreen, vnc, ...): let Qt try it
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Qt ends the process with an abort when it cannot reach the display; say
// plainly what happened instead of leaving a core dump behind.
void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "ranqor: cannot start the window; is a desktop session running?\n");
        std::fflush(stderr);
        _exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!hasDisplay()) {
        std::fprintf(stderr,
            "ranqor: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
            "ranqor: start it from a desktop session, or under a virtual display: xvfb-run -a ranqor\n");
        return 1;
    }
    qInstallMessageHandler(messageHandler);
    Q_INIT_RESOURCE(ranqor);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ranqor/ranqor.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("ranqor"));

    Application.Initialize();
    Application.SetTitle("Ranqor");
    Application.CreateForm(Form1);
    Application.Run();
    return 0;
}
