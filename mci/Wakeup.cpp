#include "Wakeup.h"

#include <cerrno>
#include <ctime>

namespace mci {

Wakeup::Wakeup() { sem_init(&semaphore_, 0, 0); }

Wakeup::~Wakeup() { sem_destroy(&semaphore_); }

// sem_post is lock-free; past SEM_VALUE_MAX it fails harmlessly, the waiter being due anyway.
void Wakeup::post() noexcept { sem_post(&semaphore_); }

void Wakeup::waitUntil(Clock::time_point deadline) noexcept
{
    // steady_clock is CLOCK_MONOTONIC: the deadline holds whatever the wall clock does.
    const auto sinceEpoch = deadline.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const timespec until{.tv_sec = static_cast<time_t>(seconds.count()),
                         .tv_nsec = static_cast<long>(
                             std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count())};
    while (sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
    }
    consumePending();
}

void Wakeup::wait() noexcept
{
    while (sem_wait(&semaphore_) != 0 && errno == EINTR) {
    }
    consumePending();
}

// The waiter looks at everything after waking, so the posts that came meanwhile are answered too.
void Wakeup::consumePending() noexcept
{
    while (sem_trywait(&semaphore_) == 0) {
    }
}

}  // namespace mci
