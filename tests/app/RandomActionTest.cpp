#include "app/Extensions.h"
#include "app/RandomRun.h"
#include "controls/QelDriveComboBox.h"
#include "features/export/ResultsPrint.h"
#include "platform/widgets/FilterComboBox.h"
#include "window/AppFixture.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QPixmapCache>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace RandomRun;

// A fixed seed keeps the suite's verdict a property of the commit; any other
// seed is one variable away (RANQOR_RANDOM_SEED=<number>, or =time for a
// fresh one each run), and the seed in use is printed first. Longer runs:
// RANQOR_RANDOM_ACTIONS=<count>; each action logged: RANQOR_RANDOM_LOG=1.
constexpr std::uint64_t defaultSeed = 20240613;
constexpr int defaultActions = 5000;

// The program's own work for one action, paints and answered boxes included,
// measured as the processor time of the window's thread, which a busy machine
// does not stretch. The sanitizer build is a debug build in which the
// program's own code runs about ten times slower (Qt's does not): reading past
// a 10 MB line takes 30 ms here and up to 0.5 s there.
#if defined(__SANITIZE_ADDRESS__)
constexpr milliseconds workLimit {2500};
#else
constexpr milliseconds workLimit {1000};
#endif
// The wall-clock time of one action also counts waiting, for a blocked read
// say, and a busy machine: on two cores shared with other builds an action of
// 0.3 s took 2.9 s.
constexpr auto waitLimit = 5 * workLimit;
// An action that never returns ends the run with its description.
constexpr auto hangLimit = 20 * workLimit;

// The heap at one moment holds what is shown then (a full view's layout is
// about 2 MiB), so the check compares the least heap measured in the second
// quarter of the run with the least in the last: what one view holds passes,
// what keeps growing does not. Runs of 5,000 actions grew by 0.8 MiB at
// most over 55 seeds; a leak of 2 KiB per action, or of 20 KiB per file
// read, fails.
constexpr long growthLimitKiB = 4 * 1024;
constexpr int heapSamples = 40;

std::uint64_t chosenSeed()
{
    const char* text = std::getenv("RANQOR_RANDOM_SEED");
    if (!text || !*text)
        return defaultSeed;
    if (std::string(text) == "time")
        return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return std::strtoull(text, nullptr, 0);
}

int chosenActionCount()
{
    const char* text = std::getenv("RANQOR_RANDOM_ACTIONS");
    return text && *text ? std::max(1, std::atoi(text)) : defaultActions;
}

bool inside(const std::string& root, const std::string& path)
{
    return path == root || path.rfind(root + "/", 0) == 0;
}

std::string results(int lines)
{
    static const char* const names[]
        = {"$F00Ann $iAsh", "Bob $sBirch", "$0A0Cy Cole$z (junior)", "Dee $00FDune", "Eve"};
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += std::to_string(i) + "," + std::to_string(3600000 + 997 * i) + ",T" + std::to_string(i % 7) + ","
            + names[i % 5] + "\r\n";
    return text;
}

// Every folder of the tree lists a gone.csv, which the random user deletes
// or turns into a FIFO or a folder while it is listed.
const char* const goneFolders[]
    = {"", "deep", "deep/a", "deep/a/b", "deep/a/b/c", "empty", "many", "vol", "vol/sub", "x.csv", "brief"};

// The folders the random user walks. Their names are drawn in the drive and
// folder lists, so the top one has a name of digits, which are equally wide
// in any font: the lists then lay out alike in every run, and a seed replays
// the same run. Removed with everything in it, whatever its permissions.
class Tree final {
public:
    Tree()
    {
        char name[32];
        std::snprintf(name, sizeof name, "/ranqor-random-%07d", static_cast<int>(getpid()));
        m_root = QFile::encodeName(QDir::tempPath()).toStdString() + name;
        remove(); // left by an aborted run of an earlier process with this id
        mkdir(m_root.c_str(), 0700);
    }
    ~Tree() { remove(); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::string Path(const std::string& relative = {}) const
    {
        return relative.empty() ? m_root : m_root + "/" + relative;
    }
    // Any bytes in the name, as the program sees names.
    std::string MakeFile(const std::string& relative, const std::string& content) const
    {
        const std::string path = Path(relative);
        makeFolders(path.substr(0, path.rfind('/')));
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string MakeDir(const std::string& relative) const
    {
        makeFolders(Path(relative));
        return Path(relative);
    }

private:
    static void makeFolders(const std::string& path)
    {
        for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            mkdir(path.substr(0, slash).c_str(), 0755);
            if (slash == std::string::npos)
                return;
        }
    }

    void remove() const
    {
        // Folders first opened up, then everything removed from the leaves
        // up, links as links.
        nftw(
            m_root.c_str(),
            [](const char* path, const struct stat*, int type, FTW*) {
                if (type == FTW_D || type == FTW_DNR)
                    chmod(path, 0700);
                return 0;
            },
            16, FTW_PHYS);
        nftw(
            m_root.c_str(),
            [](const char* path, const struct stat*, int, FTW*) {
                ::remove(path);
                return 0;
            },
            16, FTW_PHYS | FTW_DEPTH);
    }

    std::string m_root;
};

// The window as start-up builds it, over a tree of folders that holds
// ordinary results files beside what real disks also hold, with real message
// boxes.
class RandomActionTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        SetErrorReporter({});
        makeTree();
        // The window starts in the tree, as in the folder it was started from.
        ASSERT_EQ(chdir(tree.Path().c_str()), 0);
        Volumes::ForgetCurrentFolders();
        // Two drives: the root, whose current folder is the tree, and one
        // inside the tree; no other disk of this machine is ever listed.
        const std::string table = home.Root() + "/mountinfo";
        std::ofstream(table) << "1 0 8:1 / / rw - ext4 /dev/ranqor-root rw\n"
                             << "2 1 8:2 / " << tree.Path("vol") << " rw - ext4 /dev/ranqor-vol rw\n";
        Volumes::SetMountTable(table);
    }

    void TearDown() override
    {
        AppFixture::TearDown();
        Volumes::SetMountTable({});
    }

    Tree tree;

private:
    void makeTree()
    {
        for (const QString& name : QDir(QStringLiteral(RANQOR_EXAMPLES)).entryList({QStringLiteral("*.csv")})) {
            const std::string bytes
                = RegistryTestHome::ReadFile(std::string(RANQOR_EXAMPLES) + "/" + name.toStdString());
            tree.MakeFile(name.toStdString(), bytes);
            tree.MakeFile("deep/a/b/" + name.toStdString(), bytes);
        }
        tree.MakeFile("r1.csv", results(12));
        tree.MakeFile("B.CSV", results(40));
        tree.MakeFile("lf-only.csv", "1,61000,A,Ann\n2,62000,B,$F00Bob\n3,63000,C,Cy\n");
        tree.MakeFile("cr-only.csv", "1,61000,A,Ann\r2,62000,B,$F00Bob\r3,63000,C,Cy\r");
        tree.MakeFile("long-line.csv", "1,61000,A," + std::string(10 << 20, 'W') + "\r\n2,62000,B,Bob\r\n");
        tree.MakeFile("bad-time.csv", results(3) + "4,1:02,B,Bob\r\n");
        tree.MakeFile("overflow.csv", results(3000)); // more than the view holds
        tree.MakeFile("empty.csv", "");
        std::string bytes;
        for (int i = 0; i < 1024; ++i)
            bytes += static_cast<char>(i * 37);
        tree.MakeFile("binary.csv", bytes);
        chmod(tree.MakeFile("locked.csv", results(2)).c_str(), 0);
        ASSERT_EQ(mkfifo(tree.Path("pipe.csv").c_str(), 0644), 0);
        ASSERT_EQ(symlink("pipe.csv", tree.Path("pipe-link.csv").c_str()), 0);
        ASSERT_EQ(symlink("r1.csv", tree.Path("link.csv").c_str()), 0);
        ASSERT_EQ(symlink("missing.csv", tree.Path("dangling.csv").c_str()), 0);
        ASSERT_EQ(symlink(".", tree.Path("loop").c_str()), 0);
        tree.MakeFile("x.csv/inside.csv", results(2));
        // Names a person rarely makes, but a disk may hold.
        tree.MakeFile("caf\xe9.csv", results(3)); // not UTF-8
        // Files of today's tools, and what goes wrong with them.
        tree.MakeFile("utf8.csv",
            "1,61000,A,Zo\u00EB $F00\u0141\u00F3d\u017A\r\n2,62000,\u00C9,\u041F\u0435\u0442\u0440\u043E\u0432\r\n"
            "3,63000,\u65E5,\u0395\u03BB\u03AD\u03BD\u03B7 \u65E5\u672C \U0001F600\r\n");
        tree.MakeFile("utf8-mark-bad.csv",
            "\xEF\xBB\xBF"
            "1,61000,A,a\xE2\x82x\xFF\r\n2,62000,B,\xF0\x9F\x98\r\n");
        std::string utf16 = "\xFF\xFE";
        const std::u16string units = u"1,61000,A,Zo\u00EB\r\n2,62000,B,\U0001F3C1"
            + std::u16string(1, char16_t {0xD800}) + u"x\r\n3,DNF,C,\u001A4"; // an unpaired surrogate, then Ctrl-Z
        for (char16_t unit : units)
            utf16 += std::string {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        tree.MakeFile("utf16.csv", utf16 + "5"); // an odd last byte
        tree.MakeFile("\u65E5\u672C \u00E9\u00E8.csv", results(4));
        tree.MakeFile("line\nbreak\ttab.csv", results(2));
        tree.MakeFile(std::string(240, 'n') + ".csv", results(2));
        tree.MakeFile("-dash .csv", results(2));
        tree.MakeFile(".hidden.csv", results(2));
        tree.MakeDir("empty");
        tree.MakeFile("vol/v1.csv", results(5));
        tree.MakeFile("vol/sub/v2.csv", results(6));
        tree.MakeFile("deep/a/b/c/d.csv", results(7));
        for (int i = 0; i < 120; ++i)
            tree.MakeFile("many/m" + std::to_string(1000 + i) + ".csv", results(1 + i % 9));
        chmod(tree.MakeFile("sealed/s.csv", results(2)).c_str(), 0644);
        chmod(tree.Path("sealed").c_str(), 0);
    }
};

// One step of the random user: what it is, for the log, and how to do it;
// the time the user holds still during it is not the program's.
struct Action {
    std::string what;
    std::function<void()> run;
    milliseconds held {0};
};

// A point on a control, with what is there for the log.
struct Spot {
    QPointer<QWidget> widget;
    QPoint pos;
    std::string what;
};

std::string nameOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_")))
            return w == widget ? w->objectName().toStdString()
                               : w->objectName().toStdString() + " " + widget->metaObject()->className();
    }
    return widget->metaObject()->className();
}

std::string describe(const QPoint& pos)
{
    return "(" + std::to_string(pos.x()) + "," + std::to_string(pos.y()) + ")";
}

// The random user: a table of the kinds of action with their weights. Each
// kind chooses its target when it is drawn and acts when it is run.
class RandomUser final {
public:
    RandomUser(std::uint64_t seed, const Tree& tree, Answerer& answerer)
        : m_random(seed)
        , m_input(*Form1)
        , m_tree(tree)
        , m_answerer(answerer)
    {
    }

    Action Next()
    {
        int total = 0;
        for (const Kind& kind : kinds())
            total += kind.weight;
        int pick = m_random.Below(total);
        for (const Kind& kind : kinds()) {
            if ((pick -= kind.weight) < 0) {
                ++counts[kind.name];
                return (this->*kind.make)();
            }
        }
        return {"nothing", [] {}};
    }

    std::map<std::string, int> counts;

    // A regular gone.csv in every folder of the tree that is there.
    void BringBackGoneFiles() const
    {
        for (const char* relative : goneFolders) {
            const std::string folder = m_tree.Path(relative);
            struct stat st { };
            if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
            const std::string gone = folder + "/gone.csv";
            if (lstat(gone.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                continue;
            if (rmdir(gone.c_str()) != 0)
                unlink(gone.c_str());
            m_tree.MakeFile(std::string(relative) + (*relative ? "/" : "") + "gone.csv", results(2));
        }
    }

private:
    struct Kind {
        const char* name;
        int weight;
        Action (RandomUser::*make)();
    };

    static const std::vector<Kind>& kinds()
    {
        static const std::vector<Kind> table {
            {"click", 26, &RandomUser::click},
            {"double click", 8, &RandomUser::doubleClick},
            {"drag", 4, &RandomUser::drag},
            {"pointer move", 4, &RandomUser::move},
            {"wheel", 10, &RandomUser::wheel},
            {"key", 24, &RandomUser::key},
            {"typing", 8, &RandomUser::typing},
            {"modifier alone", 4, &RandomUser::modifierAlone},
            {"tab", 7, &RandomUser::tab},
            {"resize", 3, &RandomUser::resize},
            {"switch away", 1, &RandomUser::switchAway},
            {"drag and drop", 2, &RandomUser::dragAndDrop},
            {"command", 5, &RandomUser::command},
            {"open folder", 6, &RandomUser::openFolder},
            {"shown file changes", 2, &RandomUser::shownFileChanges},
            {"listed file goes", 3, &RandomUser::fileGoes},
            {"folder comes and goes", 1, &RandomUser::folderComesAndGoes},
            {"encoding", 2, &RandomUser::encoding},
            {"standings option", 2, &RandomUser::standingsOption},
        };
        return table;
    }

    // Any button, now and then with Shift or Ctrl held, on any control.
    Action click()
    {
        static const std::vector<std::pair<Qt::MouseButton, const char*>> buttons {{Qt::LeftButton, "left"},
            {Qt::LeftButton, "left"}, {Qt::LeftButton, "left"}, {Qt::RightButton, "right"}, {Qt::RightButton, "right"},
            {Qt::MiddleButton, "middle"}, {Qt::MiddleButton, "middle"}, {Qt::BackButton, "back"}};
        const auto [button, name] = m_random.Of(buttons);
        const Qt::KeyboardModifiers mods = m_random.Percent(80) ? Qt::NoModifier
            : m_random.Percent(50)                              ? Qt::ShiftModifier
                                                                : Qt::ControlModifier;
        const Spot spot = randomSpot();
        return {std::string(name) + (mods ? " click with a modifier on " : " click on ") + spot.what,
            [this, spot, button, mods] { m_input.Click(spot.widget, spot.pos, button, mods); }};
    }

    Action doubleClick()
    {
        const Qt::MouseButton button = m_random.Percent(70) ? Qt::LeftButton
            : m_random.Percent(50)                          ? Qt::RightButton
                                                            : Qt::MiddleButton;
        Spot spot = randomSpot();
        keepInTree(spot);
        return {"double click on " + spot.what,
            [this, spot, button] { m_input.DoubleClick(spot.widget, spot.pos, button); }};
    }

    Action drag()
    {
        const Spot from = randomSpot();
        QPoint to = from.pos;
        if (from.widget) {
            // Anywhere from well inside the control to past the window's edges.
            const QRect area = from.widget->rect().adjusted(-200, -200, 200, 200);
            to = QPoint(m_random.Between(area.left(), area.right()), m_random.Between(area.top(), area.bottom()));
        }
        const milliseconds hold(m_random.Percent(20) ? m_random.Between(20, 120) : 0);
        return {"drag from " + from.what + " to " + describe(to),
            [this, from, to, hold] { m_input.Drag(from.widget, from.pos, to, hold); }, hold};
    }

    Action move()
    {
        const Spot spot = randomSpot();
        return {"pointer to " + spot.what, [this, spot] { m_input.Move(spot.widget, spot.pos); }};
    }

    // The window system gives the wheel to the control under the pointer;
    // what it leaves unused goes on to the parents.
    Action wheel()
    {
        static const std::vector<int> deltas {-360, -240, -120, -120, -60, 60, 120, 120, 240};
        const int delta = m_random.Of(deltas);
        const Spot spot = randomSpot();
        return {"wheel " + std::to_string(delta) + " over " + spot.what, [spot, delta] {
                    if (!spot.widget)
                        return;
                    QWidget* top = spot.widget->window();
                    const QPoint at = spot.widget->mapTo(top, spot.pos);
                    QWidget* under = top->childAt(at);
                    if (!under)
                        under = top;
                    Input::Wheel(under, delta, QPointF(under->mapFrom(top, at)));
                }};
    }

    struct KeyStroke {
        int key;
        const char* text; // what the window system types with it
        const char* name;
    };

    // Navigation, editing and function keys, mostly alone, some with a
    // modifier, on whatever has the keyboard.
    Action key()
    {
        static const std::vector<KeyStroke> keys {{Qt::Key_Up, "", "Up"}, {Qt::Key_Down, "", "Down"},
            {Qt::Key_Left, "", "Left"}, {Qt::Key_Right, "", "Right"}, {Qt::Key_Home, "", "Home"},
            {Qt::Key_End, "", "End"}, {Qt::Key_PageUp, "", "PageUp"}, {Qt::Key_PageDown, "", "PageDown"},
            {Qt::Key_Return, "\r", "Return"}, {Qt::Key_Enter, "\r", "Enter"}, {Qt::Key_Space, " ", "Space"},
            {Qt::Key_Insert, "", "Insert"}, {Qt::Key_Delete, "\x7f", "Delete"}, {Qt::Key_Backspace, "\b", "Backspace"},
            {Qt::Key_Escape, "\x1b", "Escape"}, {Qt::Key_Menu, "", "Menu"}, {Qt::Key_F1, "", "F1"},
            {Qt::Key_F2, "", "F2"}, {Qt::Key_F3, "", "F3"}, {Qt::Key_F4, "", "F4"}, {Qt::Key_F5, "", "F5"},
            {Qt::Key_F6, "", "F6"}, {Qt::Key_F7, "", "F7"}, {Qt::Key_F8, "", "F8"}, {Qt::Key_F9, "", "F9"},
            {Qt::Key_F10, "", "F10"}, {Qt::Key_F11, "", "F11"}, {Qt::Key_F12, "", "F12"}};
        struct Modifiers {
            Qt::KeyboardModifiers flags;
            const char* prefix;
            int percent;
        };
        static const std::vector<Modifiers> modifiers {{Qt::NoModifier, "", 70}, {Qt::ShiftModifier, "Shift+", 12},
            {Qt::ControlModifier, "Ctrl+", 12}, {Qt::AltModifier, "Alt+", 3},
            {Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+", 3}};
        KeyStroke stroke = m_random.Of(keys);
        int pick = m_random.Below(100);
        const Modifiers* held = &modifiers.front();
        for (const Modifiers& m : modifiers) {
            held = &m;
            if ((pick -= m.percent) < 0)
                break;
        }
        // Alt+F4 is the window manager's close, which this run leaves out.
        if (stroke.key == Qt::Key_F4 && held->flags == Qt::AltModifier)
            stroke = {Qt::Key_F3, "", "F3"};
        if ((stroke.key == Qt::Key_Return || stroke.key == Qt::Key_Enter) && wouldLeaveTree())
            stroke = {Qt::Key_Down, "", "Down"};
        return {std::string("key ") + held->prefix + stroke.name,
            [this, stroke, flags = held->flags] { m_input.Key(stroke.key, flags, QString::fromLatin1(stroke.text)); }};
    }

    // Letters, digits and signs typed in a quick run, as type-ahead in the
    // lists sees them; some with Shift or Ctrl, whose texts are the window
    // system's (capitals, control characters).
    Action typing()
    {
        static const std::string typeable = "abcdefilmnorstvwx0123456789.$,";
        std::string word;
        for (int n = m_random.Between(1, 4); n > 0; --n)
            word += typeable[m_random.Below(static_cast<int>(typeable.size()))];
        const int pick = m_random.Below(100);
        const Qt::KeyboardModifiers mods = pick < 80 ? Qt::NoModifier
            : pick < 90                              ? Qt::ShiftModifier
                                                     : Qt::ControlModifier;
        return {"type \"" + word + "\""
                + (mods == Qt::ShiftModifier          ? " with Shift"
                        : mods == Qt::ControlModifier ? " with Ctrl"
                                                      : ""),
            [this, word, mods] {
                for (char c : word) {
                    int key = Qt::Key_Period;
                    QString text(QChar::fromLatin1(c));
                    if (c >= 'a' && c <= 'z') {
                        key = Qt::Key_A + (c - 'a');
                        if (mods == Qt::ShiftModifier)
                            text = text.toUpper();
                        else if (mods == Qt::ControlModifier)
                            text = QChar(c - 'a' + 1);
                    } else if (c >= '0' && c <= '9') {
                        key = Qt::Key_0 + (c - '0');
                    } else if (c == '$') {
                        key = Qt::Key_Dollar;
                    } else if (c == ',') {
                        key = Qt::Key_Comma;
                    }
                    m_input.Key(key, mods, text);
                }
            }};
    }

    Action modifierAlone()
    {
        static const std::map<int, const char*> names {{Qt::Key_Shift, "Shift"}, {Qt::Key_Control, "Ctrl"},
            {Qt::Key_Alt, "Alt"}, {Qt::Key_Meta, "Meta"}, {Qt::Key_AltGr, "AltGr"}, {Qt::Key_CapsLock, "CapsLock"},
            {Qt::Key_NumLock, "NumLock"}};
        const auto [key, flag] = m_random.Of(Input::ModifierKeys());
        const auto name = names.find(key);
        return {std::string("modifier key ") + (name != names.end() ? name->second : "?") + " alone",
            [this, key = key, flag = flag] { m_input.ModifierAlone(key, flag); }};
    }

    Action tab()
    {
        if (m_random.Percent(70))
            return {"key Tab", [this] { m_input.Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); }};
        return {"key Shift+Tab", [this] { m_input.Key(Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t")); }};
    }

    Action resize()
    {
        if (m_random.Percent(10))
            return {"maximize", [] { Form1->showMaximized(); }};
        if (m_random.Percent(10))
            return {"restore", [] { Form1->showNormal(); }};
        // Mostly ordinary sizes, now and then one far too small or large.
        const QSize size = m_random.Percent(15) ? QSize(m_random.Between(1, 2400), m_random.Between(1, 1600))
                                                : QSize(m_random.Between(300, 1200), m_random.Between(200, 800));
        return {"resize to " + std::to_string(size.width()) + "x" + std::to_string(size.height()),
            [size] { Form1->resize(size); }};
    }

    // Another window takes the keyboard for a while, then the user comes back.
    Action switchAway()
    {
        return {"switch to another window and back", [] {
                    QWidget other;
                    other.resize(200, 100);
                    other.show();
                    Activate(other);
                    other.close();
                    Activate(*Form1);
                }};
    }

    // What a file manager may drag here: the tree's files and folders, the
    // hostile ones too, two at once, or a web address.
    Action dragAndDrop()
    {
        static const std::vector<std::string> paths {"", "r1.csv", "B.CSV", "pipe.csv", "pipe-link.csv", "x.csv",
            "x.csv/inside.csv", "dangling.csv", "link.csv", "locked.csv", "long-line.csv", "overflow.csv", "gone.csv",
            "many", "sealed", "sealed/s.csv", "loop", "brief", "brief/b.csv", "missing.csv", "deep/a/b/c",
            "vol/sub/v2.csv"};
        QList<QUrl> urls;
        for (int n = m_random.Percent(10) ? 2 : 1; n > 0; --n) {
            const std::string& path = m_random.Of(paths);
            urls << QUrl::fromLocalFile(QString::fromStdString(m_tree.Path(path)));
        }
        if (m_random.Percent(5))
            urls = {QUrl(QStringLiteral("https://example.org/r1.csv"))};
        const QPoint pos(m_random.Below(Form1->width()), m_random.Below(Form1->height()));
        const bool drop = m_random.Percent(80);
        return {std::string(drop ? "drop " : "drag away ") + QUrl::toStringList(urls).join(' ').toStdString() + " at "
                + describe(pos),
            [this, urls, pos, drop] { m_input.DragAndDrop(pos, urls, drop); }};
    }

    // The window's commands by their keys: find, find again, reload, copy,
    // export and print (whose dialogs the answerer takes), and the season's
    // standings, their steps back and forth, and a competitor's season
    // opened from the table (Return) and left (Escape, Alt+Left).
    Action command()
    {
        static const std::vector<std::tuple<int, Qt::KeyboardModifiers, const char*, const char*>> commands {
            {Qt::Key_F, Qt::ControlModifier, "\x06", "Ctrl+F"}, {Qt::Key_F, Qt::ControlModifier, "\x06", "Ctrl+F"},
            {Qt::Key_F3, Qt::NoModifier, "", "F3"}, {Qt::Key_F3, Qt::ShiftModifier, "", "Shift+F3"},
            {Qt::Key_Escape, Qt::NoModifier, "\x1b", "Escape"}, {Qt::Key_F5, Qt::NoModifier, "", "F5"},
            {Qt::Key_C, Qt::ControlModifier, "\x03", "Ctrl+C"}, {Qt::Key_A, Qt::ControlModifier, "\x01", "Ctrl+A"},
            {Qt::Key_E, Qt::ControlModifier, "\x05", "Ctrl+E"}, {Qt::Key_P, Qt::ControlModifier, "\x10", "Ctrl+P"},
            {Qt::Key_T, Qt::ControlModifier, "\x14", "Ctrl+T"}, {Qt::Key_Left, Qt::AltModifier, "", "Alt+Left"},
            {Qt::Key_Right, Qt::AltModifier, "", "Alt+Right"}, {Qt::Key_Return, Qt::NoModifier, "\r", "Return"}};
        const auto& [key, mods, text, name] = m_random.Of(commands);
        return {std::string("key ") + name,
            [this, key = key, mods = mods, text = text] { m_input.Key(key, mods, QString::fromLatin1(text)); }};
    }

    // The shown file read in another encoding: a right click on the view and
    // the keys to an entry of its Encoding submenu, above the menu's last entry.
    Action encoding()
    {
        TQelRichEdit* view = Form1->QelRichEdit1;
        const int entry = m_random.Below(7);
        const QPoint pos(m_random.Below(std::max(1, view->viewport()->width())),
            m_random.Below(std::max(1, view->viewport()->height())));
        return {"choose encoding " + std::to_string(entry) + " in the view's menu", [this, view, entry, pos] {
                    std::vector<int> submenu(static_cast<std::size_t>(entry), Qt::Key_Down);
                    submenu.push_back(Qt::Key_Return);
                    m_answerer.Plan({{Qt::Key_Up, Qt::Key_Up, Qt::Key_Right}, submenu});
                    m_input.Click(view->viewport(), pos, Qt::RightButton);
                    m_answerer.Plan({});
                }};
    }

    // A standings option from the view's menu while standings are shown
    // (its submenu, and any dialog it opens, answered at random); their key
    // Alt+Right while they are not, which does nothing then.
    Action standingsOption()
    {
        TQelRichEdit* view = Form1->QelRichEdit1;
        // The view's menu ends with the commands attached to it: Up from the
        // bottom reaches the options' entry.
        int ups = 0;
        QAction* options = nullptr;
        const QList<QAction*> attached = view->actions();
        for (auto it = attached.rbegin(); it != attached.rend() && !options; ++it) {
            if (!(*it)->isVisible() || (*it)->isSeparator() || !(*it)->isEnabled())
                continue;
            ++ups;
            if ((*it)->menu() && (*it)->text().contains(QStringLiteral("Standings")))
                options = *it;
        }
        if (!options)
            return {"key Alt+Right", [this] { m_input.Key(Qt::Key_Right, Qt::AltModifier, QString()); }};
        const QPoint pos(m_random.Below(std::max(1, view->viewport()->width())),
            m_random.Below(std::max(1, view->viewport()->height())));
        return {"a standings option from the view's menu", [this, view, ups, pos] {
                    std::vector<int> keys(static_cast<std::size_t>(ups), Qt::Key_Up);
                    keys.push_back(Qt::Key_Right);
                    m_answerer.Plan({keys});
                    m_input.Click(view->viewport(), pos, Qt::RightButton);
                    m_answerer.Plan({});
                }};
    }

    // The shown file is written while it is shown, as by a timing system:
    // a line more, or the file written anew and shorter.
    Action shownFileChanges()
    {
        const std::string path = Form1->QelFileListBox1->FileName();
        struct stat st { };
        if (!inside(m_tree.Path(), path) || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)
            || st.st_size > (1 << 20))
            return {"change no shown file: none of the tree's is shown", [] {}};
        if (m_random.Percent(70)) {
            const int place = m_random.Between(1, 999);
            return {"append a line to " + path, [path, place] {
                        std::ofstream(path, std::ios::binary | std::ios::app)
                            << place << "," << 60000 + place << ",N,$F00New " << place << "\r\n";
                    }};
        }
        const int lines = m_random.Between(0, 5);
        return {"write " + path + " anew with " + std::to_string(lines) + " lines",
            [path, lines] { std::ofstream(path, std::ios::binary | std::ios::trunc) << results(lines); }};
    }

    // A double click on a folder list entry inside the tree: a walk through it.
    Action openFolder()
    {
        TQelDirectoryListBox* list = Form1->QelDirectoryListBox1;
        std::vector<int> rows;
        for (int i = 0; i < list->count(); ++i) {
            if (inside(m_tree.Path(), list->ItemPath(i)))
                rows.push_back(i);
        }
        if (rows.empty())
            return {"open no folder: none of the tree is listed", [] {}};
        const int row = m_random.Of(rows);
        return {"open folder " + list->ItemPath(row), [this, list, row] {
                    list->scrollToItem(list->item(row));
                    m_input.DoubleClick(
                        list->viewport(), list->visualItemRect(list->item(row)).center(), Qt::LeftButton);
                }};
    }

    // The shown folder's gone.csv goes while it is listed, or turns into a
    // FIFO or a folder of the same name; or every gone.csv comes back.
    Action fileGoes()
    {
        const std::string shown = Form1->QelFileListBox1->Directory();
        const std::string gone = shown + "/gone.csv";
        struct stat st { };
        if (!inside(m_tree.Path(), shown) || lstat(gone.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return {"bring back every gone.csv", [this] { BringBackGoneFiles(); }};
        const int pick = m_random.Below(4);
        if (pick == 0)
            return {"turn the listed " + gone + " into a FIFO", [gone] {
                        unlink(gone.c_str());
                        mkfifo(gone.c_str(), 0644);
                    }};
        if (pick == 1)
            return {"turn the listed " + gone + " into a folder", [gone] {
                        unlink(gone.c_str());
                        mkdir(gone.c_str(), 0755);
                    }};
        return {"delete the listed " + gone, [gone] { unlink(gone.c_str()); }};
    }

    // A folder that appears and goes again, perhaps while it is shown.
    Action folderComesAndGoes()
    {
        const std::string path = m_tree.Path("brief");
        if (QDir(QString::fromStdString(path)).exists())
            return {"delete folder " + path, [path] { QDir(QString::fromStdString(path)).removeRecursively(); }};
        return {"create folder " + path, [this] { m_tree.MakeFile("brief/b.csv", results(4)); }};
    }

    // The folder list entries above the tree would show this machine's own
    // folders: a double click aimed at one opens the tree's top instead.
    void keepInTree(Spot& spot)
    {
        // Also while a drop-down list is open: its click closes it, and the
        // second click of the two still reaches the folder list. A point
        // aimed at the window may lie on the list too.
        TQelDirectoryListBox* list = Form1->QelDirectoryListBox1;
        if (spot.widget == Form1 && Form1->childAt(spot.pos) == list->viewport()) {
            spot.pos = list->viewport()->mapFrom(Form1, spot.pos);
            spot.widget = list->viewport();
        }
        if (spot.widget != list->viewport())
            return;
        const int row = list->indexAt(spot.pos).row();
        if (row < 0 || inside(m_tree.Path(), list->ItemPath(row)))
            return;
        for (int i = 0; i < list->count(); ++i) {
            if (list->ItemPath(i) == m_tree.Path()) {
                list->scrollToItem(list->item(i));
                spot.pos = list->visualItemRect(list->item(i)).center();
                spot.what = "QelDirectoryListBox1 entry " + std::to_string(i) + ", the tree, " + describe(spot.pos);
                return;
            }
        }
    }

    // The same for Enter in the folder list: it becomes a Down.
    bool wouldLeaveTree() const
    {
        TQelDirectoryListBox* list = Form1->QelDirectoryListBox1;
        return !QApplication::activePopupWidget() && QApplication::focusWidget() == list
            && !inside(m_tree.Path(), list->ItemPath(list->currentRow()));
    }

    // A control the pointer can be over, an open drop-down list included, and
    // a point on it: on an entry most of the time where it lists entries.
    Spot randomSpot()
    {
        if (QWidget* popup = QApplication::activePopupWidget(); popup && m_random.Percent(60)) {
            auto* view = popup->findChild<QAbstractItemView*>();
            return spotOn(view ? view->viewport() : popup);
        }
        std::vector<QWidget*> targets {Form1->QelDriveComboBox1, Form1->FilterComboBox1,
            Form1->QelDirectoryListBox1->viewport(), Form1->QelFileListBox1->viewport(),
            Form1->QelRichEdit1->viewport(), Form1->QelLabel1, Form1->StatusBar1, Form1};
        for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*> {
                 Form1->QelDirectoryListBox1, Form1->QelFileListBox1, Form1->QelRichEdit1}) {
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                if (bar->isVisible())
                    targets.push_back(bar);
            }
        }
        return spotOn(m_random.Of(targets));
    }

    Spot spotOn(QWidget* widget)
    {
        if (widget->width() <= 0 || widget->height() <= 0)
            widget = Form1;
        if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
            view && view->viewport() == widget && m_random.Percent(75)) {
            std::vector<QRect> rows;
            const QAbstractItemModel* model = view->model();
            for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
                const QRect rect = view->visualRect(model->index(row, 0, view->rootIndex())) & widget->rect();
                if (!rect.isEmpty())
                    rows.push_back(rect);
            }
            if (!rows.empty()) {
                const int pick = m_random.Below(static_cast<int>(rows.size()));
                const QRect& rect = rows[pick];
                const QPoint pos(
                    m_random.Between(rect.left(), rect.right()), m_random.Between(rect.top(), rect.bottom()));
                return {widget, pos, nameOf(widget) + " entry " + std::to_string(pick) + " " + describe(pos)};
            }
        }
        const QPoint pos(m_random.Below(widget->width()), m_random.Below(widget->height()));
        // Named by what is under the point: a point of the window may be on any control.
        QWidget* top = widget->window();
        const QWidget* under = top->childAt(widget->mapTo(top, pos));
        return {widget, pos, nameOf(under ? under : top) + " " + describe(pos)};
    }

    Random m_random;
    WindowSystemInput m_input;
    const Tree& m_tree;
    Answerer& m_answerer;
};

// The heap, measured at the same window size every time, as the window's back
// buffer holds a picture of it, and without Qt's pixmap cache: every item
// drawn asks for its icon afresh, and Qt keeps each one's picture under a
// new key up to the cache's own limit (10 MiB). The window then gets its
// size back, so measuring changes nothing the run goes on with.
long measureHeap(QSize size)
{
    const QSize before = Form1->size();
    Form1->resize(size);
    Settle(*Form1);
    QPixmapCache::clear();
    const long heap = HeapKiB();
    Form1->resize(before);
    Settle(*Form1);
    return heap;
}

long least(const std::vector<long>& samples, std::size_t from, std::size_t to)
{
    return *std::min_element(samples.begin() + static_cast<long>(from), samples.begin() + static_cast<long>(to));
}

} // namespace

TEST_F(RandomActionTest, ThousandsOfRandomActionsLeaveTheWindowWorking)
{
    const std::uint64_t seed = chosenSeed();
    const int count = chosenActionCount();
    std::printf("RandomActionTest: seed %llu, %d actions; replay with RANQOR_RANDOM_SEED=%llu\n",
        static_cast<unsigned long long>(seed), count, static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (RANQOR_RANDOM_SEED replays it)");
    const bool log = std::getenv("RANQOR_RANDOM_LOG") != nullptr;

    // Menus and drop-down lists open at once, as on a desktop with effects
    // off: an animated one has another size at each step, and a seed would
    // not replay its run.
    QApplication::setEffectEnabled(Qt::UI_General, false);
    // The window as start-up builds it, with what main() attaches.
    Start();
    AttachExtensions(*Form1);
    // The print dialog is the platform's and not the program's; a print goes
    // to a PDF file in the tree, as the dialog's "Print to file" would.
    ResultsPrint* print = Form1->findChild<ResultsPrint*>();
    ASSERT_NE(print, nullptr);
    print->AskPrinter = [this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(tree.Path("printed.pdf")));
        return true;
    };
    ASSERT_TRUE(Activate(*Form1));
    const QPointer<TForm1> window(Form1);

    Answerer answerer(seed ^ 0xD15A155ull, *Form1);
    RandomUser user(seed, tree, answerer);
    user.BringBackGoneFiles();
    Watchdog watchdog(seed, hangLimit);
    std::set<std::string> folders;
    std::set<std::string> shown;
    const QSize measuredAt = Form1->size();
    std::vector<long> heap; // at every 40th of the run
    Clock::duration mostWork {};
    std::string mostWorkWhat;
    Clock::duration longestWait {};
    const auto begin = Clock::now();

    for (int i = 0; i < count; ++i) {
        const Action action = user.Next();
        watchdog.Begin(i, action.what);
        const auto start = Clock::now();
        const auto startWork = ThreadCpuTime();
        action.run();
        Settle(*Form1);
        const auto work = ThreadCpuTime() - startWork;
        const auto wait = Clock::now() - start - action.held;
        watchdog.End();

        const long long workMs = std::chrono::duration_cast<milliseconds>(work).count();
        const long long waitMs = std::chrono::duration_cast<milliseconds>(wait).count();
        if (log) {
            const QWidget* focus = QApplication::focusWidget();
            std::fprintf(stderr, "%5d %4lld/%4lld ms  %s  -> focus %s, folder %s, label \"%s\"%s\n", i, workMs, waitMs,
                action.what.c_str(), focus ? nameOf(focus).c_str() : "none",
                Form1->QelFileListBox1->Directory().c_str(), Label().c_str(),
                QApplication::activePopupWidget() ? ", a popup is open" : "");
        }
        ASSERT_LT(workMs, workLimit.count()) << "action " << i << " worked too long: " << action.what;
        ASSERT_LT(waitMs, std::chrono::duration_cast<milliseconds>(waitLimit).count())
            << "action " << i << " kept the user waiting: " << action.what;
        ASSERT_TRUE(window && window->isVisible()) << "action " << i << " closed the window: " << action.what;
        if (work > mostWork) {
            mostWork = work;
            mostWorkWhat = action.what;
        }
        longestWait = std::max(longestWait, wait);
        folders.insert(Form1->QelFileListBox1->Directory());
        if (!Label().empty())
            shown.insert(Form1->QelFileListBox1->Directory() + "/" + Label());
        if (static_cast<long long>(i + 1) * heapSamples / count > static_cast<long long>(heap.size()))
            heap.push_back(measureHeap(measuredAt));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const long secondQuarter = least(heap, heap.size() / 4, heap.size() / 2);
    const long lastQuarter = least(heap, heap.size() * 3 / 4, heap.size());
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    std::printf("RandomActionTest: %d actions in %.1f s, most work %lld ms (%s), longest wait %lld ms; %zu folders, "
                "%zu files shown; %d dialogs and %d menus answered; heap %ld KiB in the second quarter, %ld KiB in "
                "the last; peak RSS %ld KiB\n",
        count, seconds, static_cast<long long>(std::chrono::duration_cast<milliseconds>(mostWork).count()),
        mostWorkWhat.c_str(), static_cast<long long>(std::chrono::duration_cast<milliseconds>(longestWait).count()),
        folders.size(), shown.size(), answerer.dialogs, answerer.menus, secondQuarter, lastQuarter, PeakResidentKiB());
    std::printf("  heap (KiB) at every 40th:");
    for (long kib : heap)
        std::printf(" %ld", kib);
    std::printf("\n");
    for (const auto& [kind, times] : user.counts)
        std::printf("  %-22s %d\n", kind.c_str(), times);
    for (const auto& [text, times] : answerer.boxes)
        std::printf("  box \"%s\" %d\n", text.c_str(), times);

    EXPECT_LT(lastQuarter - secondQuarter, growthLimitKiB) << "the heap kept growing";
    // The walk reached what it is meant to try, so a quiet run means something.
    if (count >= defaultActions) {
        EXPECT_GE(folders.size(), 6u);
        EXPECT_GE(shown.size(), 12u);
        EXPECT_FALSE(answerer.boxes.empty()) << "no error was ever reported";
        EXPECT_GT(answerer.menus, 0) << "no context menu was ever opened";
    }
}
