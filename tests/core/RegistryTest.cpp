#include "platform/core/Registry.h"

#include "RegistryTestHome.h"
#include "platform/core/Exceptions.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

namespace {

const std::string settingsKey = "\\Software\\Brevanta\\Ranqor\\";

// The message of the ERegistryException that call throws, or "" when it returns.
template <typename Call> std::string registryError(Call call)
{
    try {
        call();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return {};
}

class RegistryTest : public testing::Test {
protected:
    // Writes a store whose settings key holds the given value lines.
    void storeValues(const std::string& lines) const { m_home.WriteStore("[Software\\Brevanta\\Ranqor]\n" + lines); }

    RegistryTestHome m_home;
};

TEST_F(RegistryTest, OpenKeyFindsOrCreatesKeysFromTheRoot)
{
    {
        TRegistry registry;
        EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
        EXPECT_FALSE(registry.OpenKey(settingsKey, false));
        EXPECT_FALSE(registry.OpenKey("\\Software", false));
        // Looking must not create anything.
        EXPECT_NE(access(m_home.Store().c_str(), F_OK), 0);

        EXPECT_TRUE(registry.OpenKey(settingsKey, true));
        EXPECT_EQ(registry.CurrentPath(), "Software\\Brevanta\\Ranqor");
    }
    TRegistry registry;
    // The keys above were created too, and all of them outlive the object.
    EXPECT_TRUE(registry.OpenKey("\\Software", false));
    EXPECT_TRUE(registry.OpenKey("\\Software\\Brevanta", false));
    // Without the leading separator the path goes on from the open key.
    EXPECT_TRUE(registry.OpenKey("Ranqor", false));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Brevanta\\Ranqor");
    // Key names ignore case and keep the spelling they were created with.
    EXPECT_TRUE(registry.OpenKey("\\SOFTWARE\\brevanta\\rAnQoR", false));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Brevanta\\Ranqor");

    // A failed open leaves the open key as it was.
    EXPECT_FALSE(registry.OpenKey("\\Software\\Other", false));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Brevanta\\Ranqor");
    // Empty names inside a path are no keys, with or without creating.
    EXPECT_FALSE(registry.OpenKey("\\Software\\\\Brevanta", true));
    EXPECT_FALSE(registry.OpenKey("\\Software\\Brevanta\\\\", true));
    EXPECT_TRUE(registry.OpenKey("\\", false));
    EXPECT_EQ(registry.CurrentPath(), "");

    // Only the current user's root has a store.
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(registry.OpenKey(settingsKey, true));
}

TEST_F(RegistryTest, ValuesSurviveTheObjectWithTheirTypes)
{
    const std::string allBytes = [] {
        std::string s;
        for (int b = 1; b < 256; ++b)
            s += static_cast<char>(b);
        return s;
    }();
    const std::vector<std::string> texts = {"", "/home/ann/races/r1.csv", "Приз \\ \"\x98\"", allBytes};
    const std::vector<std::int32_t> numbers
        = {0, 806, -1, INT32_MIN, INT32_MAX, static_cast<std::int32_t>(0x80000005u)};
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(settingsKey, true));
        for (std::size_t i = 0; i < texts.size(); ++i)
            registry.WriteString("S" + std::to_string(i), texts[i]);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            registry.WriteInteger("I" + std::to_string(i), numbers[i]);
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(settingsKey, false));
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(registry.ReadString("S" + std::to_string(i)), texts[i]) << i;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(registry.ReadInteger("I" + std::to_string(i)), numbers[i]) << i;

    // A person reading the file sees the text and the system colour as such,
    // and a byte that is no UTF-8 as its escape.
    const std::string file = m_home.ReadStore();
    EXPECT_NE(file.find("\"S2\"=\"Приз \\\\ \\\"\\x98\\\"\"\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\"I5\"=dword:0x80000005\n"), std::string::npos) << file;
}

TEST_F(RegistryTest, ReadsRefuseWhatTheirTypeCannotGive)
{
    using Result = std::variant<std::string, std::int32_t>;
    struct Case {
        const char* line; // the stored value "V", or nothing
        Result asString; // text, or the message thrown
        Result asInteger; // number, or the message thrown
    };
    const std::string invalid = "Invalid data type for 'V'";
    const std::string failed = "Failed to get data for 'V'";
    const Case cases[] = {
        {"", Result(std::string()), failed},
        {"\"V\"=\"abcd\"", std::string("abcd"), failed}, // 5 bytes with the zero
        {"\"V\"=\"abc\"", std::string("abc"), invalid}, // 4 bytes, but text
        {"\"V\"=\"\"", std::string(""), invalid},
        {"\"V\"=expand:\"$HOME/r\"", std::string("$HOME/r"), failed},
        {"\"V\"=dword:0x80000005", invalid, static_cast<std::int32_t>(0x80000005u)},
        {"\"V\"=dword:-7", invalid, -7},
        {"\"V\"=hex:01,02", invalid, invalid},
        {"\"V\"=hex:", std::string(""), invalid},
        {"\"V\"=hex(4):01,02", invalid, 0x0201},
        {"\"V\"=hex(4):", std::string(""), 0},
        {"\"V\"=hex(4):01,02,03,04,05", invalid, failed},
        {"\"V\"=hex(5):00,00,00,01", invalid, invalid},
        {"\"V\"=hex(0):", std::string(""), invalid},
        {"\"V\"=hex(1):61,00,62,00", std::string("a"), invalid},
        {"\"V\"=hex(1):61,62", std::string("ab"), invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        storeValues(std::string(c.line) + "\n");
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(settingsKey, false));
        std::string text;
        const std::string stringError = registryError([&] { text = registry.ReadString("V"); });
        EXPECT_EQ(stringError.empty() ? Result(text) : Result(stringError), c.asString);
        std::int32_t number = 0;
        const std::string integerError = registryError([&] { number = registry.ReadInteger("V"); });
        EXPECT_EQ(integerError.empty() ? Result(number) : Result(integerError), c.asInteger);
    }
}

TEST_F(RegistryTest, MessagesNameTheValueAsTheCallerSpeltIt)
{
    storeValues("\"File\"=dword:0x00000001\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(settingsKey, false));
    EXPECT_EQ(registryError([&] { registry.ReadString("file"); }), "Invalid data type for 'file'");
    EXPECT_EQ(registryError([&] { registry.ReadInteger("Dir"); }), "Failed to get data for 'Dir'");
    registry.CloseKey();
    // Without an open key there is nothing to read or write.
    EXPECT_EQ(registry.ReadString("File"), "");
    EXPECT_EQ(registryError([&] { registry.ReadInteger("File"); }), "Failed to get data for 'File'");
    EXPECT_EQ(registryError([&] { registry.WriteString("File", "x"); }), "Failed to set data for 'File'");
    EXPECT_EQ(registryError([&] { registry.WriteInteger("Width", 1); }), "Failed to set data for 'Width'");
}

TEST_F(RegistryTest, WritesReplaceAValueOfAnyTypeWhateverTheCaseOfItsName)
{
    // Cyrillic names too: "ИМЯ" stored, "имя" written.
    storeValues("\"File\"=dword:0x00000001\n\"Width\"=\"wide\"\n\"ИМЯ\"=hex:01\n");
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(settingsKey, false));
        registry.WriteString("FILE", "/r1.csv");
        registry.WriteInteger("width", 640);
        registry.WriteString("имя", "x");
        EXPECT_EQ(registry.ReadString("file"), "/r1.csv");
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(settingsKey, false));
    EXPECT_EQ(registry.ReadString("File"), "/r1.csv");
    EXPECT_EQ(registry.ReadInteger("WIDTH"), 640);
    EXPECT_EQ(registry.ReadString("Имя"), "x");
    // One value per name, under the spelling it was first stored with.
    EXPECT_EQ(m_home.ReadStore(),
        SettingsStore::Parse("[Software]\n[Software\\Brevanta]\n[Software\\Brevanta\\Ranqor]\n"
                             "\"File\"=\"/r1.csv\"\n\"Width\"=dword:640\n\"ИМЯ\"=\"x\"\n")
            ->Serialize());
}

TEST_F(RegistryTest, TheCopyClosedLastKeepsItsValuesAndTheOthersStay)
{
    TRegistry first;
    TRegistry second;
    ASSERT_TRUE(first.OpenKey(settingsKey, true));
    ASSERT_TRUE(second.OpenKey(settingsKey, true));
    first.WriteString("File", "/a/r1.csv");
    first.WriteInteger("Width", 100);
    second.WriteString("Dir", "/b");
    second.WriteInteger("Width", 200);
    second.CloseKey();
    first.WriteInteger("Height", 300);
    first.CloseKey();

    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey(settingsKey, false));
    EXPECT_EQ(reader.ReadString("File"), "/a/r1.csv");
    EXPECT_EQ(reader.ReadString("Dir"), "/b");
    EXPECT_EQ(reader.ReadInteger("Width"), 100);
    EXPECT_EQ(reader.ReadInteger("Height"), 300);
    // The file is whole: it reads back to exactly what it says.
    const std::string file = m_home.ReadStore();
    EXPECT_EQ(SettingsStore::Parse(file)->Serialize(), file);
}

TEST_F(RegistryTest, WritesReachTheFileTogetherWhenTheKeyIsClosed)
{
    storeValues("\"File\"=\"/old.csv\"\n\"Width\"=dword:1\n");
    const std::string before = m_home.ReadStore();
    struct stat old { };
    ASSERT_EQ(stat(m_home.Store().c_str(), &old), 0);

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(settingsKey, true));
    registry.WriteString("File", "/new.csv");
    registry.WriteInteger("Width", 2);
    // The object reads its own writes; the file is not touched yet.
    EXPECT_EQ(registry.ReadString("File"), "/new.csv");
    EXPECT_EQ(m_home.ReadStore(), before);
    // Opening a key again, as a second look at the store does, keeps them.
    ASSERT_TRUE(registry.OpenKey(settingsKey, false));
    EXPECT_EQ(registry.ReadInteger("Width"), 2);

    registry.CloseKey();
    struct stat now { };
    ASSERT_EQ(stat(m_home.Store().c_str(), &now), 0);
    EXPECT_NE(now.st_ino, old.st_ino) << "replaced, not written in place";
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey(settingsKey, false));
    EXPECT_EQ(reader.ReadString("File"), "/new.csv");
    EXPECT_EQ(reader.ReadInteger("Width"), 2);
    // Nothing left to save: closing again does not replace the file.
    registry.CloseKey();
    ASSERT_EQ(stat(m_home.Store().c_str(), &old), 0);
    EXPECT_EQ(old.st_ino, now.st_ino);
}

TEST_F(RegistryTest, AProcessKilledBeforeItClosesTheKeyLeavesTheOldValues)
{
    storeValues("\"File\"=\"/old.csv\"\n\"Dir\"=\"/old\"\n\"Width\"=dword:1\n\"Height\"=dword:2\n");
    const std::string before = m_home.ReadStore();
    for (int writes = 0; writes <= 4; ++writes) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TRegistry registry;
            if (!registry.OpenKey(settingsKey, true))
                _exit(1);
            const char* names[] = {"File", "Dir", "Width", "Height"};
            for (int i = 0; i < writes; ++i)
                registry.WriteString(names[i], "new");
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << writes;
        EXPECT_EQ(m_home.ReadStore(), before) << writes;
    }
    EXPECT_NE(access((m_home.Store() + ".tmp").c_str(), F_OK), 0);
}

TEST_F(RegistryTest, AStoreThatCannotBeCreatedOpensNothing)
{
    // The config folder's place is taken by a file: no folder can be made there.
    std::ofstream(m_home.Config()) << "not a folder";
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(settingsKey, true));
    EXPECT_FALSE(registry.OpenKey(settingsKey, false));
    EXPECT_EQ(registryError([&] { registry.WriteString("File", ""); }), "Failed to set data for 'File'");
}

TEST_F(RegistryTest, ASaveThatFailsNamesItsFirstValueAndKeepsTheOldFile)
{
    storeValues("\"File\"=\"/old.csv\"\n");
    const std::string before = m_home.ReadStore();
    // The save's temporary file cannot be made.
    ASSERT_EQ(mkdir((m_home.Store() + ".tmp").c_str(), 0700), 0);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(settingsKey, true));
    registry.WriteString("File", "/new.csv");
    registry.WriteInteger("Color", 0);
    EXPECT_EQ(registryError([&] { registry.CloseKey(); }), "Failed to set data for 'File'");
    EXPECT_EQ(m_home.ReadStore(), before);
    // The failed writes are gone; a new attempt starts from the file.
    ASSERT_TRUE(registry.OpenKey(settingsKey, false));
    EXPECT_EQ(registry.ReadString("File"), "/old.csv");
    EXPECT_EQ(registryError([&] { registry.CloseKey(); }), "");
    EXPECT_FALSE(registry.OpenKey("\\Software\\New", true));
    EXPECT_EQ(m_home.ReadStore(), before);
}

TEST_F(RegistryTest, AReadOnlyFolderRefusesNewKeysAndWrites)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    storeValues("\"File\"=\"/old.csv\"\n");
    ASSERT_EQ(chmod(m_home.Folder().c_str(), 0500), 0);
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey("\\Software\\New", true));
    ASSERT_TRUE(registry.OpenKey(settingsKey, true));
    EXPECT_EQ(registry.ReadString("File"), "/old.csv");
    registry.WriteString("File", "/new.csv");
    EXPECT_EQ(registryError([&] { registry.CloseKey(); }), "Failed to set data for 'File'");
    chmod(m_home.Folder().c_str(), 0700);
}

// A store the program refuses is neither read nor replaced, and the open says
// why; a save that would take a store beyond its bounds is not written, since
// the next start would refuse it.
TEST_F(RegistryTest, AStoreBeyondItsBoundsIsLeftAsItIsAndNeverWrittenSo)
{
    // The settings key, the two above it, and `count` values.
    auto values = [](std::size_t count) {
        std::string text = "[Software\\Brevanta\\Ranqor]\n";
        for (std::size_t i = 0; i < count; ++i)
            text += "\"v" + std::to_string(i) + "\"=dword:1\n";
        return text;
    };
    std::string deep = "[Software\\Brevanta\\Ranqor";
    for (std::size_t level = 3; level <= SettingsStore::MaxDepth; ++level)
        deep += "\\k";
    struct Case {
        const char* what;
        std::string text; // the file; empty: a folder in its place
        SettingsRefusal refusal;
    };
    const std::vector<Case> cases {
        {"too many values", values(SettingsStore::MaxEntries - 2), SettingsRefusal::TooMany},
        {"too deep a key", deep + "]\n", SettingsRefusal::TooDeep},
        {"too large a file", "[Software\\Brevanta\\Ranqor]\n;" + std::string(SettingsStore::MaxTextSize, 'x') + "\n",
            SettingsRefusal::TooLarge},
        {"a folder", "", SettingsRefusal::NotAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text.empty()) {
            unlink(m_home.Store().c_str());
            ASSERT_EQ(mkdir(m_home.Store().c_str(), 0700), 0);
        } else {
            m_home.WriteStore(c.text);
        }
        struct stat before { };
        ASSERT_EQ(stat(m_home.Store().c_str(), &before), 0);
        TRegistry registry;
        EXPECT_FALSE(registry.OpenKey(settingsKey, false));
        EXPECT_EQ(registry.StoreRefusal(), c.refusal);
        EXPECT_FALSE(registry.OpenKey(settingsKey, true));
        EXPECT_FALSE(registry.OpenKey("\\Other", true));
        struct stat after { };
        ASSERT_EQ(stat(m_home.Store().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
        EXPECT_EQ(after.st_size, before.st_size);
        if (c.text.empty())
            rmdir(m_home.Store().c_str());
    }

    // A store at its bound: values may be replaced, but none added.
    m_home.WriteStore(values(SettingsStore::MaxEntries - 3));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(settingsKey, false));
    EXPECT_EQ(registry.StoreRefusal(), SettingsRefusal::None);
    registry.WriteInteger("v0", 2);
    EXPECT_EQ(registryError([&] { registry.CloseKey(); }), "");
    const std::string full = m_home.ReadStore();
    ASSERT_TRUE(registry.OpenKey(settingsKey, false));
    EXPECT_EQ(registry.ReadInteger("v0"), 2);
    registry.WriteInteger("Width", 806);
    EXPECT_EQ(registryError([&] { registry.CloseKey(); }), "Failed to set data for 'Width'");
    EXPECT_EQ(m_home.ReadStore(), full);
}

} // namespace
