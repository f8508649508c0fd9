#include "platform/core/SettingsStore.h"

#include "RegistryTestHome.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Registry.h"
#include "platform/core/SettingsFile.h"

#include <QUtf8StringView>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::string_literals;

const SettingsPath ranqor = {"Software", "Brevanta", "Ranqor"};

// What a first close writes: the file a user finds and may edit.
const std::string savedFile = "Ranqor settings: UTF-8\n"
                              "; Each [key] under the user's root, then its values.\n"
                              "; \"text\", expand:\"text\", dword:0x00000000 or decimal, hex:00,01 or "
                              "hex(type):00,01.\n"
                              "; Edit only while Ranqor is closed; it rewrites this file when it saves.\n"
                              "\n"
                              "[Software\\Brevanta\\Ranqor]\n"
                              "\"File\"=\"/home/ann/Гонки/r1.csv\"\n"
                              "\"Dir\"=\"/home/ann/Гонки\"\n"
                              "\"Color\"=dword:0x80000005\n"
                              "\"Width\"=dword:0x00000326\n"
                              "\"Height\"=dword:0x00000140\n";

SettingsStore parse(std::string_view text)
{
    auto store = SettingsStore::Parse(text);
    EXPECT_TRUE(store) << "refused";
    return store.value_or(SettingsStore());
}

std::string dword(std::uint32_t v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
        static_cast<char>(v >> 24)};
}

// The values of the settings key as "name type data" lines, to compare stores.
std::string describe(const SettingsStore& store, const SettingsPath& key = ranqor)
{
    std::string out;
    for (const char* name : {"File", "Dir", "Color", "Width", "Height", "V"}) {
        if (const SettingsValue* value = store.FindValue(key, name))
            out += value->name + " " + std::to_string(value->type) + " " + value->data + "\n";
    }
    return out;
}

TEST(SettingsStoreTest, TheFileShowsKeysAndValuesReadably)
{
    SettingsStore store;
    store.SetValue(ranqor, "File", REG_SZ, "/home/ann/Гонки/r1.csv"s + '\0');
    store.SetValue(ranqor, "Dir", REG_SZ, "/home/ann/Гонки"s + '\0');
    store.SetValue(ranqor, "Color", REG_DWORD, dword(0x80000005));
    store.SetValue(ranqor, "Width", REG_DWORD, dword(806));
    store.SetValue(ranqor, "Height", REG_DWORD, dword(320));
    EXPECT_EQ(store.Serialize(), savedFile);
    EXPECT_EQ(describe(parse(savedFile)), describe(store));
}

// The file is UTF-8 text; program text is UTF-8 too, but a file name may be
// any bytes. Every byte survives, and the text stays UTF-8 and one line a value.
TEST(SettingsStoreTest, EveryNameTypeAndByteSurvivesTheText)
{
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    // Cut off, overlong, surrogate, beyond U+10FFFF, and C1 controls.
    const std::vector<std::string> texts = {allBytes.substr(1), "café", "caf\xC3", "\xE2\x82\xAC\xE2\x82", "\xC0\xAF",
        "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "a\xC2\x85"
        "b\xC2\x9B",
        "日本\\\"\t\r\n"};
    const SettingsPath odd = {"K]ey [x]", " Имя \"q\" 日"};
    SettingsStore store;
    store.SetValue(odd, allBytes, REG_BINARY, allBytes);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        store.SetValue(odd, "s" + std::to_string(i), REG_SZ, texts[i] + '\0');
        store.SetValue(odd, texts[i], REG_EXPAND_SZ, texts[i] + '\0');
    }
    // Data the quoted forms cannot carry falls back to bytes with the type kept.
    store.SetValue(odd, "no zero", REG_SZ, "ab");
    store.SetValue(odd, "inner zero", REG_EXPAND_SZ, std::string("a\0b\0", 4));
    store.SetValue(odd, "short dword", REG_DWORD, "\x01\x02");
    store.SetValue(odd, "type", 0xFFFFFFFFu, "\x7F");
    store.SetValue(odd, "nothing", REG_NONE, "");
    store.CreateKey({"Empty", "Key"});

    const std::string text = store.Serialize();
    EXPECT_TRUE(QUtf8StringView(text).isValidUtf8());
    for (const char* control : {"\xC2\x85", "\xC2\x9B", "\t", "\r", "\x01"})
        EXPECT_EQ(text.find(control), std::string::npos) << "a control shown raw";
    EXPECT_NE(text.find("\"s1\"=\"café\"\n"), std::string::npos) << "letters as they are";
    const SettingsStore back = parse(text);
    EXPECT_EQ(back.Serialize(), text);
    std::vector<std::string> names = {allBytes, "no zero", "inner zero", "short dword", "type", "nothing"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        names.push_back("s" + std::to_string(i));
        names.push_back(texts[i]);
    }
    for (const std::string& name : names) {
        const SettingsValue* before = store.FindValue(odd, name);
        const SettingsValue* after = back.FindValue(odd, name);
        ASSERT_TRUE(after) << name;
        EXPECT_EQ(after->name, before->name);
        EXPECT_EQ(after->type, before->type) << name;
        EXPECT_EQ(after->data, before->data) << name;
    }
    EXPECT_TRUE(back.FindKey({"empty", "KEY"}));
    EXPECT_TRUE(back.FindKey({"k]EY [X]", " иМЯ \"Q\" 日"})) << "names ignore letter case, Cyrillic too";
    // Names that are no UTF-8 are told apart byte by byte, not taken as one.
    EXPECT_EQ(back.FindValue(odd, "caf\xC4"), nullptr);
    // A key line has no escapes: names it could not carry are no key names.
    for (const char* path : {"a\\caf\xC3", "a\\b\xC2\x85", "a\\b\x7F", "a\\\\b", "\\a"})
        EXPECT_FALSE(SettingsStore::SplitPath(path)) << path;
}

// A store the program accepts costs time and memory in proportion to its
// text: depth, count and size are bounded, and beyond any bound the whole
// text is refused (a part saved back would lose the rest).
TEST(SettingsStoreTest, AStoreBeyondItsBoundsIsRefusedWhole)
{
    auto deepPath = [](std::size_t depth) {
        std::string path = "k";
        for (std::size_t level = 1; level < depth; ++level)
            path += "\\k";
        return path;
    };
    auto values = [](std::size_t count) {
        std::string text = "[K]\n";
        for (std::size_t i = 0; i < count; ++i)
            text += "\"v" + std::to_string(i) + "\"=dword:1\n";
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        SettingsRefusal refusal;
    };
    const std::size_t depth = SettingsStore::MaxDepth;
    const std::size_t entries = SettingsStore::MaxEntries;
    const std::vector<Case> cases {
        {"keys as deep as allowed", "[" + deepPath(depth) + "\\]\n\"V\"=dword:1\n", SettingsRefusal::None},
        {"one key deeper", "[" + deepPath(depth + 1) + "]\n", SettingsRefusal::TooDeep},
        {"a hundred thousand levels", "[" + deepPath(100000) + "]\n", SettingsRefusal::TooDeep},
        // One key and its values.
        {"as many entries as allowed", values(entries - 1), SettingsRefusal::None},
        {"one entry more", values(entries), SettingsRefusal::TooMany},
        {"one key more", values(entries - 1) + "[L]\n", SettingsRefusal::TooMany},
        {"text beyond the size", "[K]\n;" + std::string(SettingsStore::MaxTextSize, ' ') + "\n",
            SettingsRefusal::TooLarge},
        // Tabs are written as \t: read, it is 9 MB; saved, it would be 18.
        {"text that would be saved beyond the size",
            "[K]\n\"V\"=\"" + std::string(SettingsStore::MaxTextSize / 2 + 1000, '\t') + "\"\n",
            SettingsRefusal::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsRefusal refusal = SettingsRefusal::Unreadable;
        const auto store = SettingsStore::Parse(c.text, &refusal);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(store.has_value(), c.refusal == SettingsRefusal::None);
        if (store) {
            EXPECT_EQ(store->Refusal(), SettingsRefusal::None);
            EXPECT_EQ(parse(store->Serialize()).Serialize(), store->Serialize());
        }
    }
    // Paths beyond the depth are no paths: such a key is neither opened nor made.
    EXPECT_TRUE(SettingsStore::SplitPath(deepPath(depth)));
    EXPECT_FALSE(SettingsStore::SplitPath(deepPath(depth + 1)));
    // A store grown past a bound by writes says so, so it is not saved.
    SettingsStore full = parse(values(entries - 1));
    full.SetValue({"K"}, "v0", REG_DWORD, dword(2));
    EXPECT_EQ(full.Refusal(), SettingsRefusal::None) << "a replaced value adds nothing";
    full.SetValue({"K"}, "one more", REG_DWORD, dword(2));
    EXPECT_EQ(full.Refusal(), SettingsRefusal::TooMany);
    SettingsStore deep;
    deep.CreateKey(*SettingsStore::SplitPath(deepPath(depth)));
    EXPECT_EQ(deep.Refusal(), SettingsRefusal::None);
    deep.CreateKey(SettingsPath(depth + 1, "k"));
    EXPECT_EQ(deep.Refusal(), SettingsRefusal::TooDeep);
    SettingsStore large;
    large.SetValue({"K"}, "V", REG_SZ, std::string(SettingsStore::MaxTextSize, 'x') + '\0');
    EXPECT_EQ(large.Refusal(), SettingsRefusal::TooLarge);
}

// The room a store has for values is counted from their sizes, without making
// the store: whatever data of those sizes they hold then fits, and the count
// leaves little unused.
TEST(SettingsStoreTest, RoomForValuesIsCountedFromTheirSizes)
{
    // Each at the longest its type and size can be written.
    const std::vector<SettingsValue> largest {
        {"File", REG_SZ, std::string(4095, '\x01') + '\0'},
        {"Dir", REG_EXPAND_SZ, std::string(300, '\x7F') + '\0'},
        {"Split", REG_SZ, "a\0b\0"s}, // written as hex
        {"Blob", REG_BINARY, std::string(300, '\xFF')},
        {"Odd", 0x7FFFFFFF, std::string(10, 'x')},
        {"Color", REG_DWORD, dword(0xFFFFFFFF)},
        // Replaces a longer value, so the store loses a line.
        {"Old", REG_DWORD, dword(1)},
    };
    auto storeWith = [&](std::size_t filler) {
        SettingsStore store;
        store.SetValue({"Other"}, "Filler", REG_SZ, std::string(filler, 'x') + '\0');
        store.SetValue(ranqor, "Old", REG_SZ, std::string(2000, 'y') + '\0');
        return store;
    };
    auto filled = [&](SettingsStore store) {
        for (const SettingsValue& value : largest)
            store.SetValue(ranqor, value.name, value.type, value.data);
        return store;
    };
    // The most filler that leaves room.
    std::size_t fits = 0;
    std::size_t fails = SettingsStore::MaxTextSize;
    ASSERT_TRUE(storeWith(fits).HasRoomFor(ranqor, largest));
    ASSERT_FALSE(storeWith(fails).HasRoomFor(ranqor, largest));
    while (fails - fits > 1) {
        const std::size_t middle = (fits + fails) / 2;
        (storeWith(middle).HasRoomFor(ranqor, largest) ? fits : fails) = middle;
    }
    const SettingsStore atTheEdge = filled(storeWith(fits));
    EXPECT_EQ(atTheEdge.Refusal(), SettingsRefusal::None);
    EXPECT_GT(atTheEdge.Serialize().size(), SettingsStore::MaxTextSize - 16) << "room left unused";

    // Entries: a value replaced takes none, a new key and value one each.
    SettingsStore many;
    for (std::size_t i = 0; i + 3 < SettingsStore::MaxEntries; ++i)
        many.SetValue({"Other"}, "v" + std::to_string(i), REG_DWORD, dword(1));
    const SettingsValue one {"V", REG_DWORD, dword(1)};
    EXPECT_TRUE(many.HasRoomFor({"New"}, {one}));
    EXPECT_FALSE(many.HasRoomFor({"New"}, {one, {"W", REG_DWORD, dword(1)}}));
    EXPECT_FALSE(many.HasRoomFor({"New", "Deeper"}, {one}));
    EXPECT_TRUE(many.HasRoomFor({"Other"}, {{"v0", REG_DWORD, dword(2)}, {"V0", REG_DWORD, dword(3)}, one}));
    // Depth.
    EXPECT_TRUE(SettingsStore().HasRoomFor(SettingsPath(SettingsStore::MaxDepth, "k"), {one}));
    EXPECT_FALSE(SettingsStore().HasRoomFor(SettingsPath(SettingsStore::MaxDepth + 1, "k"), {one}));
}

TEST(SettingsStoreTest, KeysOfAnyDepthCostNoMoreThanTheirText)
{
    // One path 500 keys deep, values at the bottom and half way, and a
    // sibling at each level of the first ten.
    std::string path;
    for (int level = 0; level < 500; ++level)
        path += (level ? "\\k" : "k") + std::to_string(level);
    const std::string half = path.substr(0, path.find("\\k250"));
    std::string text = "[" + path + "]\n\"Deep\"=dword:0x00000001\n[" + half + "]\n\"Half\"=\"h\"\n";
    for (int level = 0; level < 10; ++level)
        text += "[" + path.substr(0, path.find("\\k" + std::to_string(level + 1))) + "\\side]\n";

    const SettingsStore store = parse(text);
    const SettingsPath deep = *SettingsStore::SplitPath(path);
    ASSERT_TRUE(store.FindValue(deep, "deep"));
    EXPECT_TRUE(store.FindValue(*SettingsStore::SplitPath(half), "HALF"));
    EXPECT_TRUE(store.FindKey(*SettingsStore::SplitPath("K0\\K1\\K2\\SIDE")));
    EXPECT_TRUE(store.FindKey(*SettingsStore::SplitPath("k0\\k1\\k2")));

    // The keys above a listed key are not listed again, so saving writes
    // what was read, and saving that once more writes the same.
    const std::string saved = store.Serialize();
    const std::size_t header = SettingsStore().Serialize().size();
    EXPECT_LE(saved.size(), header + text.size() + 2 * 13); // a blank line before each of 13 keys
    EXPECT_EQ(parse(saved).Serialize(), saved);

    // A key created alone is kept as such; a root named alone too.
    SettingsStore empty;
    empty.CreateKey({"A", "B"});
    EXPECT_TRUE(parse(empty.Serialize()).FindKey({"a", "b"}));
    SettingsStore root;
    root.CreateKey({});
    EXPECT_NE(root.Serialize().find("\n[]\n"), std::string::npos);
    EXPECT_EQ(parse(root.Serialize()).Serialize(), root.Serialize());
}

TEST(SettingsStoreTest, HandEditedLinesReadAsAPersonMeansThem)
{
    struct Case {
        const char* line;
        std::string expected; // the value as "name type data", "" for a line that is skipped
    };
    const Case cases[] = {
        {"\"V\"=\"a\"", "V 1 a\0"s},
        {"  \"V\" \t= \"a\"  ", "V 1 a\0"s},
        {"\"V\"=\"a\"\r", "V 1 a\0"s},
        {"\"V\"=DWORD:0X1f", "V 4 \x1F\0\0\0"s},
        {"\"V\"=dword:806", "V 4 \x26\x03\0\0"s},
        {"\"V\"=dword:-1", "V 4 \xFF\xFF\xFF\xFF"s},
        {"\"V\"=dword:4294967295", "V 4 \xFF\xFF\xFF\xFF"s},
        {"\"V\"=hex: 01 , 02", "V 3 \x01\x02"s},
        {"\"V\"=\"日\"", "V 1 日\0"s},
        {"; \"V\"=\"a\"", ""},
        {"# \"V\"=\"a\"", ""},
        {"V=\"a\"", ""},
        {"\"V\"=\"a", ""},
        {"\"V\"=\"a\" x", ""},
        {"\"V\"=\"\\q\"", ""},
        {"\"V\"=\"\\x4\"", ""},
        {"\"V\"=\"\xFF\"", ""}, // not UTF-8
        {"\"V\"=dword:", ""},
        {"\"V\"=dword:0x100000000", ""},
        {"\"V\"=dword:4294967296", ""},
        {"\"V\"=dword:-2147483649", ""},
        {"\"V\"=dword:12ab", ""},
        {"\"V\"=hex:1", ""},
        {"\"V\"=hex:01,", ""},
        {"\"V\"=hex(123456789):01", ""},
        {"\"V\"=qword:1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A file saved by an editor that puts a byte order mark first.
        const std::string text = "\xEF\xBB\xBF[Software\\Brevanta\\Ranqor]\n" + std::string(c.line) + "\n";
        EXPECT_EQ(describe(parse(text)), c.expected.empty() ? "" : c.expected + "\n");
    }
}

// Earlier versions wrote no mark and their strings through the Cyrillic code
// page: "café.csv" on disk became "cafГ©.csv". Their files still restore the
// same bytes; what a person typed there in letters outside that code page is
// taken as typed, and names always are.
TEST(SettingsStoreTest, FilesOfEarlierVersionsReadAsTheyWereWritten)
{
    struct Case {
        const char* line;
        std::string unmarked; // "name type data" without the mark
        std::string marked; // and with it
    };
    const Case cases[] = {
        {"\"File\"=\"/r/cafГ©.csv\"", "File 1 /r/café.csv\0"s, "File 1 /r/cafГ©.csv\0"s},
        // A name on disk in the code page itself.
        {"\"Dir\"=\"/r/Гонки\"", "Dir 1 /r/\xC3\xEE\xED\xEA\xE8\0"s, "Dir 1 /r/Гонки\0"s},
        {"\"File\"=expand:\"a\\x98\\\\Р°\"", "File 2 a\x98\\\xD0\xB0\0"s, "File 2 a\x98\\Р°\0"s},
        {"\"File\"=\"/r/café.csv\"", "File 1 /r/café.csv\0"s, "File 1 /r/café.csv\0"s},
        {"\"File\"=\"/r/Гонки/日.csv\"", "File 1 /r/Гонки/日.csv\0"s, "File 1 /r/Гонки/日.csv\0"s},
        {"\"Гонки\"=hex:01", "Гонки 3 \x01"s, "Гонки 3 \x01"s},
        {"\"Dir\"=hex(1):d0,b0,00", "Dir 1 \xD0\xB0\0"s, "Dir 1 \xD0\xB0\0"s},
    };
    // The one value of the settings key as "name type data".
    auto only = [](const SettingsStore& store) {
        for (const char* name : {"File", "Dir", "гонки"})
            if (const SettingsValue* value = store.FindValue(ranqor, name))
                return value->name + " " + std::to_string(value->type) + " " + value->data;
        return std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string body = "[Software\\Brevanta\\Ranqor]\n" + std::string(c.line) + "\n";
        EXPECT_EQ(only(parse(body)), c.unmarked);
        // The mark, in any letter case, ahead of the first key.
        EXPECT_EQ(only(parse("; written by hand\n rANQOR SETTINGS: utf-8 \n" + body)), c.marked);
        // After a key it is no mark.
        EXPECT_EQ(parse(body + std::string(SettingsStore::Mark) + "\n").Serialize(), parse(body).Serialize());
    }
}

TEST(SettingsStoreTest, ValuesUnderABrokenKeyLineAreNotTakenForTheKeyAbove)
{
    const SettingsStore store = parse("[Software\\Brevanta\\Ranqor]\n\"File\"=\"/a\"\n"
                                      "[Software\\\\Other]\n\"Dir\"=\"/b\"\n"
                                      "[Software\\Brevanta\n\"Width\"=dword:1\n"
                                      "[software\\BREVANTA\\ranqor\\]\n\"Color\"=dword:2\n");
    EXPECT_EQ(describe(store), "File 1 /a\0\nColor 4 \x02\0\0\0\n"s);
}

TEST(SettingsStoreTest, ACutOffFileReadsAsTheLinesItStillHoldsWhole)
{
    const SettingsStore whole = parse(savedFile);
    for (std::size_t size = 0; size <= savedFile.size(); ++size) {
        const SettingsStore cut = parse(std::string_view(savedFile).substr(0, size));
        // Each value is either gone or whole, never a shorter text or number.
        for (const char* name : {"File", "Dir", "Color", "Width", "Height"}) {
            const SettingsValue* value = cut.FindValue(ranqor, name);
            if (value) {
                EXPECT_EQ(value->data, whole.FindValue(ranqor, name)->data) << size;
            }
        }
    }
    EXPECT_EQ(describe(parse(savedFile.substr(0, savedFile.size() - 1))),
        describe(parse(savedFile.substr(0, savedFile.rfind("\"Height\"")))));
}

TEST(SettingsStoreTest, GarbageAnywhereNeitherCrashesNorSpoilsTheNextSave)
{
    RegistryTestHome home;
    for (std::size_t at = 0; at < savedFile.size(); ++at) {
        for (const char garbage : {'\0', '\n', '"', '\\', '[', '\xFF'}) {
            std::string damaged = savedFile;
            damaged[at] = garbage;
            // What the next save writes reads back as exactly that.
            SettingsStore store = parse(damaged);
            store.SetValue(ranqor, "Width", REG_DWORD, dword(1));
            const std::string saved = store.Serialize();
            ASSERT_EQ(parse(saved).Serialize(), saved) << at;
            // Through the file as the program reads it at some places (files are slow here).
            if (at % 11 != 0)
                continue;
            home.WriteStore(damaged);
            TRegistry registry;
            if (registry.OpenKey("\\Software\\Brevanta\\Ranqor", false)) {
                for (const char* name : {"File", "Dir", "Color", "Width", "Height"}) {
                    try {
                        registry.ReadString(name);
                        registry.ReadInteger(name);
                    } catch (const ERegistryException&) {
                    }
                }
            }
        }
    }
}

TEST(SettingsStoreTest, TheStoreLivesUnderTheUsersConfigFolder)
{
    RegistryTestHome home;
    struct Case {
        const char* config; // nullptr: unset
        std::string expected;
    };
    const Case cases[] = {
        {"/x/conf", "/x/conf/ranqor/settings.ini"},
        {"/x/conf//", "/x/conf/ranqor/settings.ini"},
        {"/", "/ranqor/settings.ini"},
        {nullptr, home.Home() + "/.config/ranqor/settings.ini"},
        {"", home.Home() + "/.config/ranqor/settings.ini"},
        {"relative/conf", home.Home() + "/.config/ranqor/settings.ini"},
    };
    for (const Case& c : cases) {
        if (c.config)
            setenv("XDG_CONFIG_HOME", c.config, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(SettingsFile::DefaultPath(), c.expected) << (c.config ? c.config : "unset");
    }
}

TEST(SettingsStoreTest, ASaveReplacesTheFileWholeAndKeepsItsPlace)
{
    RegistryTestHome home;
    // A save killed before its rename left its temporary file behind.
    home.WriteStore(savedFile);
    std::ofstream(home.Store() + ".tmp") << "[Software\\Brevanta\\Ranqor]\n\"File\"=\"/half";
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("\\Software\\Brevanta\\Ranqor", false));
        EXPECT_EQ(registry.ReadString("File"), "/home/ann/Гонки/r1.csv");
        registry.WriteInteger("Width", 1024);
    }
    EXPECT_NE(access((home.Store() + ".tmp").c_str(), F_OK), 0);
    EXPECT_EQ(describe(parse(home.ReadStore())),
        describe(parse(
            savedFile.substr(0, savedFile.find("\"Width\"")) + "\"Width\"=dword:1024\n" + "\"Height\"=dword:320\n")));

    // A store kept elsewhere through a link stays linked, with its mode.
    const std::string elsewhere = home.Root() + "/dotfiles-settings.ini";
    ASSERT_EQ(rename(home.Store().c_str(), elsewhere.c_str()), 0);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0640), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), home.Store().c_str()), 0);
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("\\Software\\Brevanta\\Ranqor", false));
        registry.WriteInteger("Width", 2048);
    }
    struct stat info { };
    ASSERT_EQ(lstat(home.Store().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(elsewhere.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_NE(RegistryTestHome::ReadFile(elsewhere).find("\"Width\"=dword:0x00000800\n"), std::string::npos);
}

// A save killed before its rename leaves its temporary file; the next save
// removes it even when it writes nothing: here the store is refused, and then
// a change would take it beyond its bounds.
TEST(SettingsStoreTest, AKilledSavesTemporaryFileGoesAtTheNextSaveWhateverItComesTo)
{
    RegistryTestHome home;
    const std::string temporary = home.Store() + ".tmp";
    const std::string tooLarge = "[K]\n;" + std::string(SettingsStore::MaxTextSize, ' ') + "\n";
    const std::string withinBounds = "[K]\n\"V\"=dword:1\n";
    struct Case {
        const char* what;
        std::string store;
        std::size_t written; // the size of the value the save writes
    };
    const Case cases[] = {
        {"a refused store", tooLarge, 1},
        {"a change beyond the bounds", withinBounds, SettingsStore::MaxTextSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home.WriteStore(c.store);
        std::ofstream(temporary) << "[Software\\Brevanta\\Ranqor]\n\"File\"=\"/half";
        const auto saved = SettingsFile().Update(
            [&](SettingsStore& store) { store.SetValue({"K"}, "W", REG_SZ, std::string(c.written, 'x') + '\0'); });
        EXPECT_FALSE(saved);
        EXPECT_EQ(home.ReadStore(), c.store);
        EXPECT_NE(access(temporary.c_str(), F_OK), 0);
    }
    // What is not a file of ours by that name stays.
    ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
    EXPECT_FALSE(SettingsFile().Update([](SettingsStore&) {}));
    struct stat info { };
    EXPECT_EQ(lstat(temporary.c_str(), &info), 0);
}

TEST(SettingsStoreTest, ALinkToAStoreNotMadeYetIsKeptAndItsTargetMade)
{
    RegistryTestHome home;
    home.WriteStore("");
    ASSERT_EQ(unlink(home.Store().c_str()), 0);
    const std::string dotfiles = home.Root() + "/dotfiles";
    ASSERT_EQ(mkdir(dotfiles.c_str(), 0700), 0);
    // A relative link, as dotfile managers often make them.
    ASSERT_EQ(symlink("../../dotfiles/ranqor.ini", home.Store().c_str()), 0);
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("\\Software\\Brevanta\\Ranqor", true));
        registry.WriteInteger("Width", 640);
    }
    struct stat info { };
    ASSERT_EQ(lstat(home.Store().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(
        RegistryTestHome::ReadFile(dotfiles + "/ranqor.ini").find("\"Width\"=dword:0x00000280\n"), std::string::npos);

    // A link whose target cannot be made, or a loop, is left alone: nothing
    // can be saved, as with any store that cannot be written.
    for (const std::string& target : {home.Root() + "/missing/ranqor.ini", home.Store()}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(unlink(home.Store().c_str()), 0);
        ASSERT_EQ(symlink(target.c_str(), home.Store().c_str()), 0);
        TRegistry registry;
        EXPECT_FALSE(registry.OpenKey("\\Software", true));
        ASSERT_EQ(lstat(home.Store().c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        EXPECT_NE(access((home.Root() + "/missing").c_str(), F_OK), 0);
    }
}

TEST(SettingsStoreTest, AStoreThatIsNoFileIsNeitherReadNorReplaced)
{
    RegistryTestHome home;
    home.WriteStore("");
    ASSERT_EQ(unlink(home.Store().c_str()), 0);
    // A FIFO would block a plain open until someone writes to it.
    ASSERT_EQ(mkfifo(home.Store().c_str(), 0600), 0);
    SettingsFile file;
    EXPECT_FALSE(file.Load());
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey("\\Software", false));
    EXPECT_FALSE(registry.OpenKey("\\Software", true));
    struct stat info { };
    ASSERT_EQ(lstat(home.Store().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(SettingsStoreTest, WritersAtTheSameTimeLoseNoValue)
{
    RegistryTestHome home;
    const SettingsFile file;
    auto writer = [&](const std::string& prefix) {
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(file.Update([&](SettingsStore& store) {
                store.SetValue(ranqor, prefix + std::to_string(i), REG_DWORD, dword(static_cast<std::uint32_t>(i)));
            }));
        }
    };
    std::thread first(writer, "a");
    std::thread second(writer, "b");
    first.join();
    second.join();
    const auto store = file.Load();
    ASSERT_TRUE(store);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(store->FindValue(ranqor, "a" + std::to_string(i))) << i;
        EXPECT_TRUE(store->FindValue(ranqor, "b" + std::to_string(i))) << i;
    }
}

} // namespace
