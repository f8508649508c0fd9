#include "platform/core/WriteSettle.h"

#include <algorithm>

WriteSettle::WriteSettle(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_firstPending.invalidate();
        if (OnSettled)
            OnSettled();
    });
}

void WriteSettle::Changed(bool writing, qint64 atLeastMs)
{
    if (!m_firstPending.isValid())
        m_firstPending.start();
    qint64 wait = writing ? kQuietAfterWriteMs : kQuietAfterCloseMs;
    const qint64 left = kLongestWaitMs - m_firstPending.elapsed();
    if (left < wait) {
        // Waited long enough for a quiet moment: act soon, though not at
        // once, since a change is often the start of a write; and let
        // further changes no longer put it off.
        wait = std::max<qint64>(left, kQuietAfterCloseMs);
        if (m_timer.isActive() && m_timer.remainingTime() <= wait)
            return;
    }
    wait = std::max(wait, atLeastMs);
    m_timer.start(static_cast<int>(wait));
}

void WriteSettle::Stop()
{
    m_timer.stop();
    m_firstPending.invalidate();
}
