#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

// Waits for writes on disk to settle before they are acted on, as following
// a file and a season's folder both do: quiet for a while after a write, a
// shorter while after the writer closed or replaced the file, but no later
// than a bound after the first change, so that a file written without a
// pause is still seen as it grows.
class WriteSettle final : public QObject {
public:
    explicit WriteSettle(QObject* parent = nullptr);

    static constexpr int kQuietAfterWriteMs = 50;
    static constexpr int kQuietAfterCloseMs = 15;
    static constexpr int kLongestWaitMs = 250;

    // Called once the changes noted have settled.
    std::function<void()> OnSettled;

    // A change: `writing` while a file is still being written (not closed).
    // The wait is at least `atLeastMs` (a gap the caller keeps between two
    // actions), once the bound has been taken into account.
    void Changed(bool writing, qint64 atLeastMs = 0);
    // Forgets the changes noted.
    void Stop();
    bool Pending() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    QElapsedTimer m_firstPending;
};
