#pragma once

#include "widgets/Input.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <malloc.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

// The machinery of a random run over the real window: a seeded generator,
// input through the window system's own entry points, a person who answers
// every dialog and menu, a watchdog for an action that never returns, and a
// measure of the heap.

// QtGui exports these entry points for Qt's own test library. Input given
// through them takes the path of the platform's: a click focuses what it
// hits, a second press in time becomes a double click, a right click raises
// the context menu, an open popup takes the input meant for the window, and
// a key passes the shortcut map before it reaches the focused control.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
    Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
    const QString& text = QString(), bool autorep = false, ushort count = 1);

#if defined(__SANITIZE_ADDRESS__)
#define RANQOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RANQOR_ASAN 1
#endif
#endif

#ifdef RANQOR_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace RandomRun {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// splitmix64: the same seed gives the same run with any standard library.
class Random final {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Percent(int chance) { return Below(100) < chance; }
    template <class T> const T& Of(const std::vector<T>& items) { return items[Below(static_cast<int>(items.size()))]; }

private:
    std::uint64_t m_state;
};

inline void KeyTo(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    if (window)
        qt_handleKeyEvent(window, type, key, mods, text);
}

// A key pressed and released on `window`, without modifiers.
inline void KeyTo(QWindow* window, int key, const QString& text = {})
{
    KeyTo(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    KeyTo(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

// Mouse and keys as the window system gives them to `main`'s window, or to
// the popup or dialog above it; on a clock of their own, so that only the
// double clicks asked for are double clicks.
class WindowSystemInput final {
public:
    explicit WindowSystemInput(QWidget& main)
        : m_main(main)
    {
    }

    void Click(QWidget* widget, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(widget, pos, button, mods);
        release(widget, pos, button, mods);
        m_clock += 1000;
    }

    void DoubleClick(QWidget* widget, QPoint pos, Qt::MouseButton button)
    {
        press(widget, pos, button, Qt::NoModifier);
        release(widget, pos, button, Qt::NoModifier);
        m_clock += 50;
        press(widget, pos, button, Qt::NoModifier);
        release(widget, pos, button, Qt::NoModifier);
        m_clock += 1000;
    }

    // The left button held from `from` to `to`, both in `widget`'s
    // coordinates; `to` may lie outside it. Holding lets timers run, as
    // auto-scrolling does while a person drags past an edge.
    void Drag(QWidget* widget, QPoint from, QPoint to, milliseconds hold)
    {
        press(widget, from, Qt::LeftButton, Qt::NoModifier);
        for (int step = 1; step <= 4; ++step) {
            m_clock += 20;
            mouse(
                widget, from + (to - from) * step / 4, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier);
        }
        for (const auto until = Clock::now() + hold; Clock::now() < until;) {
            QApplication::processEvents();
            std::this_thread::sleep_for(milliseconds(2));
        }
        release(widget, to, Qt::LeftButton, Qt::NoModifier);
        m_clock += 1000;
    }

    // The pointer moved with no button held.
    void Move(QWidget* widget, QPoint pos)
    {
        m_clock += 20;
        mouse(widget, pos, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier);
    }

    // A file manager's drag of `urls` over the window to `pos`, then dropped
    // there or taken away again. The window finds the control under the
    // pointer that takes drops, as it does for the platform's drags.
    void DragAndDrop(QPoint pos, const QList<QUrl>& urls, bool drop)
    {
        QMimeData data;
        data.setUrls(urls);
        QWindow* window = m_main.windowHandle();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        if (drop) {
            QDropEvent dropped(QPointF(pos), actions, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &dropped);
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(window, &leave);
        }
    }

    // A key pressed and released on the window that has the keyboard; a
    // press that opened a box or menu has its release go where the keyboard
    // is then.
    void Key(int key, Qt::KeyboardModifiers mods, const QString& text)
    {
        KeyTo(keyboardWindow(), QEvent::KeyPress, key, mods, text);
        KeyTo(keyboardWindow(), QEvent::KeyRelease, key, mods, text);
    }

    // A modifier alone: the window system gives the press the state from
    // before it (none) and the release the key's own flag.
    void ModifierAlone(int key, Qt::KeyboardModifier flag)
    {
        KeyTo(keyboardWindow(), QEvent::KeyPress, key, Qt::NoModifier, {});
        KeyTo(keyboardWindow(), QEvent::KeyRelease, key, flag, {});
    }

private:
    QWindow* keyboardWindow() const
    {
        QWindow* window = QGuiApplication::focusWindow();
        return window ? window : m_main.windowHandle();
    }

    void press(QWidget* widget, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
    {
        mouse(widget, pos, button, button, QEvent::MouseButtonPress, mods);
    }
    void release(QWidget* widget, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
    {
        mouse(widget, pos, Qt::NoButton, button, QEvent::MouseButtonRelease, mods);
    }

    void mouse(QWidget* widget, QPoint pos, Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
        Qt::KeyboardModifiers mods)
    {
        // A press may have closed the popup it was over: the rest of the
        // gesture then goes to the main window.
        QWidget* top = widget ? widget->window() : &m_main;
        if (!top->windowHandle() || !top->windowHandle()->isVisible())
            top = &m_main;
        QWindow* window = top->windowHandle();
        const QPointF local = widget && widget->window() == top ? QPointF(widget->mapTo(top, pos)) : QPointF(pos);
        qt_handleMouseEvent(window, local, window->mapToGlobal(local), state, button, type, mods, m_clock);
        m_clock += 5;
    }

    QWidget& m_main;
    int m_clock = 1000;
};

// Message boxes and dialogs are real: each is answered as a person would,
// with Return or Escape, as soon as it shows, and closed if the key did not.
// A context menu runs a loop of its own too: it gets keys that pick an entry,
// or Escape. Drop-down lists stay open for the next actions to use.
class Answerer final : public QObject {
public:
    Answerer(std::uint64_t seed, const QWidget& main)
        : m_random(seed)
        , m_main(main)
    {
        qApp->installEventFilter(this);
    }
    ~Answerer() override { qApp->removeEventFilter(this); }

    std::map<std::string, int> boxes; // a message box's text -> times shown
    int dialogs = 0;
    int menus = 0;

    // The keys the next menus that open get, one list a menu, in place of a
    // random entry: a user who knows where to go.
    void Plan(std::vector<std::vector<int>> keys) { m_planned.assign(keys.begin(), keys.end()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget == &m_main)
            return false;
        if (auto* menu = qobject_cast<QMenu*>(widget))
            QTimer::singleShot(0, menu, [this, menu] { choose(menu); });
        else if (widget->isModal() || qobject_cast<QDialog*>(widget))
            QTimer::singleShot(0, widget, [this, widget] { answer(widget); });
        return false;
    }

private:
    void answer(QWidget* dialog)
    {
        if (!dialog->isVisible())
            return;
        ++dialogs;
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            ++boxes[box->text().toStdString()];
        const QPointer<QWidget> alive(dialog);
        if (m_random.Percent(50))
            KeyTo(dialog->windowHandle(), Qt::Key_Return, QStringLiteral("\r"));
        else
            KeyTo(dialog->windowHandle(), Qt::Key_Escape, QStringLiteral("\x1b"));
        if (alive && alive->isVisible()) {
            if (auto* modal = qobject_cast<QDialog*>(alive.data()))
                modal->reject();
            else
                alive->close();
        }
    }

    void choose(QMenu* menu)
    {
        if (!menu->isVisible())
            return;
        ++menus;
        const QPointer<QMenu> alive(menu);
        if (!m_planned.empty()) {
            const std::vector<int> keys = m_planned.front();
            m_planned.pop_front();
            for (int key : keys) {
                if (alive && alive->isVisible())
                    KeyTo(menu->windowHandle(), key, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
            }
        } else if (m_random.Percent(30)) {
            KeyTo(menu->windowHandle(), Qt::Key_Escape, QStringLiteral("\x1b"));
        } else {
            const int downs = m_random.Between(1, static_cast<int>(menu->actions().size()));
            for (int i = 0; i < downs && alive && alive->isVisible(); ++i)
                KeyTo(menu->windowHandle(), Qt::Key_Down);
            if (alive && alive->isVisible())
                KeyTo(menu->windowHandle(), Qt::Key_Return, QStringLiteral("\r"));
        }
        if (!alive || !alive->isVisible())
            return;
        // An entry with a submenu opens it, and the submenu is chosen from in
        // its turn, first; this menu goes once that is done.
        const bool submenuOpen
            = alive->activeAction() && alive->activeAction()->menu() && alive->activeAction()->menu()->isVisible();
        if (submenuOpen) {
            QTimer::singleShot(0, alive, [alive] {
                if (alive && alive->isVisible())
                    alive->close();
            });
        } else {
            alive->close();
        }
    }

    Random m_random;
    const QWidget& m_main;
    std::deque<std::vector<int>> m_planned;
};

// Activates `window` as the window manager would, and waits for the window
// system to say so (at once offscreen, a round trip on X11); false when it
// never does.
inline bool Activate(QWidget& window)
{
    window.activateWindow();
    const auto until = Clock::now() + milliseconds(2000);
    while (!window.isActiveWindow() && Clock::now() < until) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!window.isActiveWindow())
            std::this_thread::sleep_for(milliseconds(1));
    }
    return window.isActiveWindow();
}

// Posted work (paints, layouts, zero timers) belongs to the action that
// caused it. Then the window manager's part: once a menu or dialog has gone,
// the main window is active again (Qt's offscreen platform leaves no window,
// or the hidden popup, active).
inline void Settle(QWidget& main)
{
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    QApplication::processEvents();
    const QWindow* active = QGuiApplication::focusWindow();
    if ((!active || !active->isVisible()) && !QApplication::activePopupWidget() && !QApplication::activeModalWidget())
        Activate(main);
}

// Ends the process, naming the action, when one never comes back: a blocked
// read or an endless loop would otherwise hold the suite until its timeout.
class Watchdog final {
public:
    Watchdog(std::uint64_t seed, Clock::duration limit)
        : m_seed(seed)
        , m_limit(limit)
        , m_thread([this] { watch(); })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Begin(int index, const std::string& what)
    {
        const std::lock_guard lock(m_mutex);
        m_index = index;
        m_what = what;
        m_started = Clock::now();
        m_running = true;
    }
    void End()
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, milliseconds(200));
            if (m_running && Clock::now() - m_started > m_limit) {
                std::fprintf(stderr, "Random run: action %d (%s) has not returned after %lld ms; seed %llu\n", m_index,
                    m_what.c_str(), static_cast<long long>(std::chrono::duration_cast<milliseconds>(m_limit).count()),
                    static_cast<unsigned long long>(m_seed));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::uint64_t m_seed;
    const Clock::duration m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_running = false;
    int m_index = 0;
    std::string m_what;
    Clock::time_point m_started;
    std::thread m_thread;
};

// The processor time the calling thread has used: the program's own work,
// which a busy machine does not stretch as it stretches the wall clock.
inline Clock::duration ThreadCpuTime()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

// The live heap: what the process holds, without the allocator's free lists
// and fragments, or AddressSanitizer's quarantine and shadow, that the
// resident size also counts. The program maps no files, so a leak shows here.
inline long HeapKiB()
{
#ifdef RANQOR_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
}

// The peak resident size of the process so far.
inline long PeakResidentKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
            break;
    }
    std::fclose(status);
    return peak;
}

} // namespace RandomRun
