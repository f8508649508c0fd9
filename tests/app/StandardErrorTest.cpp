#include "support/Process.h"
#include "widgets/TempFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>

namespace {

// Shown names in Indic, Khmer and Tamil scripts make Qt fall back from the
// view's Liberation Mono, and Qt notes on standard error that the font lacks
// those scripts' OpenType tables. The program's standard error keeps to its
// own messages and Qt's other warnings (here the missing runtime folder).
// The window runs until it is stopped: it is given time to paint its names.
TEST(StandardError, HoldsNoNoteOfQtsFontFallback)
{
    TempFolder folder;
    const std::string file = folder.MakeFile("names.csv",
        "1,83456,AB,\u0938\u0941\u0928\u0940\u0932 \u0917\u0941\u092A\u094D\u0924\u093E\r\n"
        "2,84000,C,\u179F\u17BB\u1781 \u1785\u17B6\u1793\u17CB\r\n"
        "3,85000,D,\u0B85\u0BB0\u0BCD\u0B9C\u0BC1\u0BA9\u0BCD\r\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", QString::fromStdString(folder.MakeDir("home")));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder.MakeDir("config")));
    environment.remove("XDG_RUNTIME_DIR");
    environment.remove("FONTCONFIG_FILE");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(RANQOR_BINARY, {QString::fromStdString(file)});
    ASSERT_TRUE(process.waitForStarted());
    std::string err;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 4000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError().toStdString();
    }
    EXPECT_EQ(process.state(), QProcess::Running) << err;
    process.kill();
    process.waitForFinished();
    err += process.readAllStandardError().toStdString();
    EXPECT_EQ(err.find("OpenType support missing"), std::string::npos) << err;
    EXPECT_NE(err.find("XDG_RUNTIME_DIR"), std::string::npos) << "Qt's other warnings are kept";
}

} // namespace
