#pragma once
// Marks for ThreadSanitizer where Qt hands work or data from one thread to
// another. Debian's Qt is not built for the sanitizer, and its own locks
// (the posted-event queue behind queued calls and signals, QThread::wait,
// QSemaphore, QtConcurrent's futures) never show it an order between the
// threads: what the sending thread did before the hand-off would look like
// a race with what the receiving side does after it. The sender releases a
// channel (any address both sides know) before it hands over; the receiver
// acquires the same channel before it touches what it was given.
//
// Outside a ThreadSanitizer build both calls compile to nothing.

#if defined(__SANITIZE_THREAD__)
#define VYX_HB_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VYX_HB_TSAN 1
#endif
#endif

#include <QObject>

#include <type_traits>
#include <utility>

#ifdef VYX_HB_TSAN
#include <sanitizer/tsan_interface.h>

#include <condition_variable>
#include <mutex>
#endif

namespace vyx::hb {

// Everything the calling thread did so far happens before whatever a later
// acquire(channel) is followed by, on any thread.
inline void release(const void *channel)
{
#ifdef VYX_HB_TSAN
    __tsan_release(const_cast<void *>(channel));
#else
    (void)channel;
#endif
}

// Takes over what every release(channel) so far made visible.
inline void acquire(const void *channel)
{
#ifdef VYX_HB_TSAN
    __tsan_acquire(const_cast<void *>(channel));
#else
    (void)channel;
#endif
}

#ifdef VYX_HB_TSAN
// A functor that carries its own channel: its address. Qt moves it into the
// queued call before posting that, so the last move releases after every
// write that built the call, and the call acquires before it reads any of it.
template <class F>
class HandOff
{
public:
    HandOff(F f, const void *done)
        : m_f(std::move(f))
        , m_done(done)
    {
        release(this);
    }
    HandOff(HandOff &&other)
        : m_f(std::move(other.m_f))
        , m_done(other.m_done)
    {
        release(this);
    }
    HandOff(const HandOff &other)
        : m_f(other.m_f)
        , m_done(other.m_done)
    {
        release(this);
    }
    // Qt drops the call on whichever thread lets go of it last, which can
    // be the posting one after the call has run.
    ~HandOff() { acquire(this); }
    HandOff &operator=(const HandOff &) = delete;
    HandOff &operator=(HandOff &&) = delete;

    decltype(auto) operator()()
    {
        acquire(this);
        const Released released{this, m_done};
        return m_f();
    }

private:
    // Releases once the functor has ended, its result made.
    struct Released
    {
        const void *channel;
        const void *done;
        ~Released()
        {
            release(channel);
            if (done)
                release(done);
        }
    };

    F m_f;
    const void *m_done;
};
#endif

// Wraps a functor for a queued QMetaObject::invokeMethod or for
// QtConcurrent::run: what the posting thread did before the call happens
// before the functor runs.
// With `done`, the functor's end is also released on that channel, for
// whoever waits for it in a way the sanitizer cannot see (a QFuture).
template <class F>
auto handOff(F &&f, const void *done = nullptr)
{
#ifdef VYX_HB_TSAN
    return HandOff<std::decay_t<F>>(std::forward<F>(f), done);
#else
    (void)done;
    return std::decay_t<F>(std::forward<F>(f));
#endif
}

#ifdef VYX_HB_TSAN
// The end of a blocking call: set once Qt lets go of the call, whether it
// ran or was dropped, as Qt's own blocking call ends either way.
class Completion
{
public:
    void set()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_done = true;
        m_finished.notify_one();
    }
    void wait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_finished.wait(guard, [this] { return m_done; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_finished;
    bool m_done = false;
};

// Sets its completion when destroyed; moves hand that duty on.
class CompletionSetter
{
public:
    explicit CompletionSetter(Completion *completion)
        : m_completion(completion)
    {
    }
    CompletionSetter(CompletionSetter &&other)
        : m_completion(std::exchange(other.m_completion, nullptr))
    {
    }
    CompletionSetter(const CompletionSetter &) = delete;
    CompletionSetter &operator=(const CompletionSetter &) = delete;
    CompletionSetter &operator=(CompletionSetter &&) = delete;
    ~CompletionSetter()
    {
        if (m_completion)
            m_completion->set();
    }

private:
    Completion *m_completion;
};
#endif

// Runs `f` on the thread of `context` and returns once it has run (or was
// dropped unrun), like a blocking queued call. Under the thread sanitizer
// the wait is one it can see: Qt's blocking call waits in Qt's semaphore
// and reads the caller's stack after the functor has ended.
template <class F>
void invokeBlocking(QObject *context, F f)
{
#ifdef VYX_HB_TSAN
    Completion completion;
    QMetaObject::invokeMethod(
        context,
        handOff([f = std::move(f), setter = CompletionSetter(&completion)]() mutable { f(); }),
        Qt::QueuedConnection);
    completion.wait();
#else
    QMetaObject::invokeMethod(context, std::move(f), Qt::BlockingQueuedConnection);
#endif
}

} // namespace vyx::hb
