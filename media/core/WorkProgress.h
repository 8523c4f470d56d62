#pragma once

#include <atomic>
#include <functional>

// Progress and cancel of long media work. cancel() may be called from any thread; the work looks at
// cancelled() between steps and stops soon after. The callback runs on the working thread.
class WorkProgress
{
public:
    using Callback = std::function<void(double fraction)>; // 0 to 1

    WorkProgress() = default;
    explicit WorkProgress(Callback callback)
        : m_callback(std::move(callback))
    { }

    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }
    void report(double fraction) const
    {
        if (m_callback)
            m_callback(fraction < 0 ? 0 : fraction > 1 ? 1 : fraction);
    }

private:
    Callback m_callback;
    std::atomic<bool> m_cancelled { false };
};
