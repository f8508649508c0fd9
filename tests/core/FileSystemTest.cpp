/*
 * Tests FileSystem's wildcard masks, path normalization, file and subfolder listing in a temporary
 * folder, and CheckFolder's errors. The folders hold fifos, symlinks and dot-names, so the
 * expected lists show what the listings leave out.
 */
#include "platform/core/FileSystem.h"

#include "platform/core/Exceptions.h"
#include "widgets/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using Names = std::vector<std::string>;

TEST(FileSystem, MasksMatchWildcardsIgnoringCase)
{
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    // A mask must match the whole name and ignores case, also for non-ASCII letters. ";" separates
    // alternatives, and spaces around them are trimmed. "?" takes exactly one character, "*.*"
    // also matches a name with no dot, and an empty mask matches nothing.
    const Case cases[] = {
        {"r1.csv", "*.csv", true},
        {"R1.CSV", "*.csv", true},
        {"r1.csv.bak", "*.csv", false},
        {"csv", "*.csv", false},
        {"notes.txt", "*.csv;*.txt", true},
        {"notes.TXT", " *.csv ; *.txt ", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"noext", "*.*", true},
        {"rés.CSV", "RÉS.csv", true},
        {"a.csv", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(FileSystem, PathsAreAbsoluteWithoutTrailingSeparator)
{
    // Normalize resolves "." and "..", collapses repeated separators, drops a trailing one and
    // stops ".." at the root. A relative path is resolved against the second argument.
    EXPECT_EQ(FileSystem::Normalize("/a/b/../c/", "/"), "/a/c");
    EXPECT_EQ(FileSystem::Normalize("//a//b/.", "/"), "/a/b");
    EXPECT_EQ(FileSystem::Normalize("/..", "/"), "/");
    EXPECT_EQ(FileSystem::Normalize("x/y", "/base"), "/base/x/y");
    // At the root, Join adds no second separator, and ParentOf returns "/" rather than an empty
    // path.
    EXPECT_EQ(FileSystem::Join("/", "r1.csv"), "/r1.csv");
    EXPECT_EQ(FileSystem::Join("/races", "r1.csv"), "/races/r1.csv");
    EXPECT_EQ(FileSystem::ParentOf("/r1.csv"), "/");
    EXPECT_EQ(FileSystem::ParentOf("/races/r1.csv"), "/races");
    EXPECT_EQ(FileSystem::NameOf("/races/r1.csv"), "r1.csv");
}

TEST(FileSystem, ListsRegularVisibleMatchingFilesInCaseInsensitiveOrder)
{
    TempFolder tmp;
    for (const char* name : {"b.csv", "A.CSV", "c.csv", "a.csv", ".hidden.csv", "notes.txt"})
        tmp.MakeFile(name);
    tmp.MakeDir("folder.csv");
    ASSERT_EQ(mkfifo(tmp.Path("pipe.csv").c_str(), 0600), 0);
    // A link to a regular file, then a dangling link.
    ASSERT_EQ(symlink(tmp.Path("b.csv").c_str(), tmp.Path("link.csv").c_str()), 0);
    ASSERT_EQ(symlink(tmp.Path("missing").c_str(), tmp.Path("dangling.csv").c_str()), 0);

    // Names equal but for case keep their byte order, so the list never
    // depends on the directory's own order.
    EXPECT_EQ(FileSystem::ListFiles(tmp.Path(), "*.csv"), (Names {"A.CSV", "a.csv", "b.csv", "c.csv", "link.csv"}));
    // "B*" matches b.csv because case is ignored.
    EXPECT_EQ(FileSystem::ListFiles(tmp.Path(), "*.txt;B*"), (Names {"b.csv", "notes.txt"}));
    // A missing folder gives an empty list instead of an error.
    EXPECT_TRUE(FileSystem::ListFiles(tmp.Path("missing"), "*.*").empty());
}

TEST(FileSystem, ListsSubfoldersWithoutDotNames)
{
    TempFolder tmp;
    for (const char* name : {"beta", "Alpha", ".git", "gamma/deeper"})
        tmp.MakeDir(name);
    tmp.MakeFile("file");
    ASSERT_EQ(symlink(tmp.Path("beta").c_str(), tmp.Path("linked").c_str()), 0);
    // The link to a folder is listed, the dot-name and the file are not, and only the top level of
    // gamma/deeper appears.
    EXPECT_EQ(FileSystem::ListSubfolders(tmp.Path()), (Names {"Alpha", "beta", "gamma", "linked"}));
}

TEST(FileSystem, FolderThatCannotBeEnteredRaisesInOutError)
{
    TempFolder tmp;
    const std::string file = tmp.MakeFile("r1.csv");
    struct Case {
        std::string path;
        const char* message;
    };
    // A missing folder, a missing parent and a regular file all give "Invalid filename".
    std::vector<Case> cases = {{tmp.Path("missing"), "Invalid filename"},
        {tmp.Path("missing/deeper"), "Invalid filename"}, {file, "Invalid filename"}};
    // Root ignores permission bits, so the locked case is added only for other users.
    if (geteuid() != 0) {
        const std::string locked = tmp.MakeDir("locked");
        chmod(locked.c_str(), 0);
        cases.push_back({locked, "File access denied"});
    }
    for (const Case& c : cases) {
        try {
            FileSystem::CheckFolder(c.path);
            ADD_FAILURE() << c.path << " was accepted";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.path;
        }
    }
    // Gives owner access back to the locked folder.
    chmod(tmp.Path("locked").c_str(), 0700);
    // The temporary folder itself passes.
    EXPECT_NO_THROW(FileSystem::CheckFolder(tmp.Path()));
}
