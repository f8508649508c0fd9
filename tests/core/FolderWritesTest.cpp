#include "platform/core/FolderWrites.h"

#include "support/CaseNames.h"
#include "widgets/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString qpath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

void append(const std::string& path)
{
    std::ofstream(path, std::ios::app) << "2,1100,x,Bo\r\n";
}

// Runs the event loop until a write is told, or a while has passed.
bool writeTold(bool& told, int waitMs = 2000)
{
    QElapsedTimer timer;
    timer.start();
    while (!told && timer.elapsed() < waitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return told;
}

enum class Gone { Removed, MovedAway, RemovedAndMadeAtOnce };

struct RemadeCase {
    const char* what;
    Gone gone;
};

class FolderWritesRemade : public testing::TestWithParam<RemadeCase> {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_core";
            static char* argv[] = {name, nullptr};
            s_app = std::make_unique<QCoreApplication>(argc, argv);
        }
    }
    // Gone before the program's own statics are, which it needs.
    static void TearDownTestSuite() { s_app.reset(); }
    static inline std::unique_ptr<QCoreApplication> s_app;
};

// Race files and the names asked for are told; other files in the folder are not.
TEST_F(FolderWritesRemade, TellsRaceFilesAndTheNamesAskedFor)
{
    const TempFolder temp;
    const std::string folder = temp.MakeDir("season");
    const std::string rules = temp.MakeFile("season/season.toml");
    const std::string other = temp.MakeFile("season/notes.txt");
    FolderWrites writes;
    bool told = false;
    writes.OnWrite = [&](bool) { told = true; };
    writes.Watch(folder);
    append(rules);
    append(other);
    EXPECT_FALSE(writeTold(told, 300)) << "told without being asked";

    writes.AlsoTell("season.toml");
    append(other);
    EXPECT_FALSE(writeTold(told, 300)) << "another file was told";
    append(rules);
    EXPECT_TRUE(writeTold(told));
}

// The season's folder removed (or moved away) and made again while it is
// shown: the folder there now is watched, and its writes are told again.
TEST_P(FolderWritesRemade, WritesAreToldAgainInTheFolderMadeAgain)
{
    const TempFolder temp;
    const std::string folder = temp.MakeDir("season");
    const std::string race = temp.MakeFile("season/r1.csv");
    FolderWrites writes;
    bool told = false;
    writes.OnWrite = [&](bool) { told = true; };
    writes.Watch(folder);
    append(race);
    ASSERT_TRUE(writeTold(told));

    const Gone gone = GetParam().gone;
    if (gone == Gone::MovedAway)
        ASSERT_TRUE(QDir().rename(qpath(folder), qpath(temp.Path("old"))));
    else
        ASSERT_TRUE(QDir(qpath(folder)).removeRecursively());
    if (gone != Gone::RemovedAndMadeAtOnce) {
        // The kernel's word that the folder went is read before it comes back.
        told = false;
        writeTold(told, 200);
    }
    temp.MakeFile("season/r1.csv");
    writes.Watch(folder);
    // Made again at once, the folder may even have the old one's inode: the
    // kernel's word that the old one went, read now, moves the watch.
    told = false;
    writeTold(told, 200);
    told = false;
    if (gone == Gone::MovedAway) {
        // The folder moved away holds no race of the season any more.
        append(temp.Path("old/r1.csv"));
        EXPECT_FALSE(writeTold(told, 300));
    }
    append(race);
    EXPECT_TRUE(writeTold(told));
}

INSTANTIATE_TEST_SUITE_P(FolderWrites, FolderWritesRemade,
    testing::Values(RemadeCase {"Removed", Gone::Removed}, RemadeCase {"MovedAway", Gone::MovedAway},
        RemadeCase {"RemovedAndMadeAtOnce", Gone::RemovedAndMadeAtOnce}),
    ByWhat());

} // namespace
