#pragma once

#include <chrono>
#include <semaphore.h>

namespace mci {

// Wakes a thread that waits for something to do. post() never blocks or locks, so the audio thread may call it.
// A wait may return for an old post or a spurious one: every waiter loops on its own condition, with a deadline.
class Wakeup {
public:
    using Clock = std::chrono::steady_clock;

    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void post() noexcept;
    // Returns after a post or at the deadline, whichever comes first; posts it consumes are all those pending.
    void waitUntil(Clock::time_point deadline) noexcept;
    void wait() noexcept;

private:
    void consumePending() noexcept;

    sem_t semaphore_;
};

}  // namespace mci
