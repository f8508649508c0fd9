// Arbitrary bytes as the per-user settings file, restored by the real main
// window as the program's start restores it, and saved again as its close
// saves it (on Qt's offscreen platform). Error reports go nowhere:
// no box ever opens. Findings: a crash, a sanitizer report, an exception that is not
// the program's own, or an input that takes longer than the fuzzer allows.

#include "platform/core/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ErrorReport.h"
#include "window/Main.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string rootFolder;
std::string storePath;
std::string fuzzerFolder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string unique(6, 'X'); // mkdtemp's placeholder
    std::string folder = "/tmp/ranqor-fuzz-" + unique;
    const char* root = mkdtemp(folder.data());
    if (!root)
        std::abort();
    setenv("HOME", root, 1);
    setenv("XDG_CONFIG_HOME", root, 1);
    rootFolder = root;
    mkdir((rootFolder + "/ranqor").c_str(), 0700);
    storePath = rootFolder + "/ranqor/settings.ini";
    char here[4096];
    if (!getcwd(here, sizeof here))
        std::abort();
    fuzzerFolder = here;
    // Never destroyed: the fuzzer ends the process from anywhere.
    static int qtArgc = *argc;
    static QApplication* app = new QApplication(qtArgc, *argv);
    (void)app;
    SetErrorReporter([](const std::string&) {});
    Application.Initialize();
    Application.SetTitle("Ranqor");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FILE* file = std::fopen(storePath.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The lists start in a folder of their own, not wherever the fuzzer runs.
    if (chdir(rootFolder.c_str()) != 0)
        std::abort();
    Application.CreateForm(Form1);
    const std::unique_ptr<TForm1> form(Form1);
    QCoreApplication::processEvents();
    try {
        TCloseAction action = TCloseAction::caHide;
        form->FormClose(form.get(), action);
    } catch (const Exception&) {
        // A store that cannot be saved is reported to the user; not a finding.
    }
    Form1 = nullptr;
    if (chdir(fuzzerFolder.c_str()) != 0)
        std::abort();
    return 0;
}
