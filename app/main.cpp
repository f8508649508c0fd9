#include "window/Main.h"

#include "Version.h"
#include "app/Extensions.h"
#include "features/open/CommandLine.h"
#include "features/open/OpenPath.h"
#include "platform/widgets/Application.h"
#include "results/RenderFormats.h"
#include "window/WindowIcon.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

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
    // Qt's message can quote what came from outside (the display's name).
    std::fprintf(stderr, "%s\n", Utf8Text(message.toStdString(), ControlsFor(STDERR_FILENO)).c_str());
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "ranqor: cannot start the window; is a desktop session running?\n");
        std::fflush(stderr);
        _exit(1);
    }
}

QtMessageHandler g_qtMessages = nullptr;

// Qt warns on standard error whenever a font it falls back to for a script
// (Liberation Mono for Indic or Khmer names) lacks that script's OpenType
// tables: a note about its own font choice that users can do nothing about.
// Standard error keeps to the program's own messages and Qt's other warnings.
void withoutFontFallbackNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool defaultCategory = !context.category || std::strcmp(context.category, "default") == 0;
    if (type == QtWarningMsg && defaultCategory && message.trimmed().startsWith(u"OpenType support missing for "))
        return;
    g_qtMessages(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before anything graphical starts, so they work without a display.
    const CommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("ranqor %s\n%s", kVersion, kVersionNotice);
        return 0;
    case CommandLine::Action::Usage: {
        // The problem names the argument as given, and an argument can be a
        // downloaded file's name from a shell glob: on a terminal its control
        // characters are shown, not obeyed.
        std::fprintf(stderr, "ranqor: %s\nTry 'ranqor --help' for more information.\n",
            Utf8Text(commandLine.problem, ControlsFor(STDERR_FILENO)).c_str());
        return 2;
    }
    case CommandLine::Action::Open:
        break;
    }

    if (!hasDisplay()) {
        std::fprintf(stderr,
            "ranqor: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
            "ranqor: start it from a desktop session, or under a virtual display: xvfb-run -a ranqor\n");
        return 1;
    }
    qInstallMessageHandler(messageHandler);
    Q_INIT_RESOURCE(ranqor);
    // The command line is the program's own: Qt reads no options from it.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qInstallMessageHandler(nullptr);
    g_qtMessages = qInstallMessageHandler(withoutFontFallbackNotes);
    SetWindowIconOncePainted();
    QGuiApplication::setDesktopFileName(QStringLiteral("ranqor"));

    Application.Initialize();
    Application.SetTitle("Ranqor");
    Application.CreateForm(Form1);
    AttachExtensions(*Form1);
    // A path from the command line is opened after the saved settings were
    // restored, so it takes the place of the saved file or folder while the
    // saved colour and size stay; the window is still unseen.
    if (commandLine.path)
        OpenPath(*Form1, *commandLine.path);
    Application.Run();
    return 0;
}
