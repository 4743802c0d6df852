#pragma once
// Lets the program end while a worker thread is inside a call that may not
// return for a minute (a silent network manager). The worker holds the gate
// while it runs its own code and lets go of it around every call that may
// block (outside()). Before the owner destroys what the worker uses, it
// closes the gate for good: from then on the worker stops at its next step,
// so it touches nothing of the owner any more. The process ends it.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace vyx {

class OperationGate
{
public:
    // Takes the gate for the calling thread; never returns once closed.
    void enter()
    {
        m_lock.lock();
        if (m_closed) {
            m_lock.unlock();
            park();
        }
        m_holder = std::this_thread::get_id();
    }

    void leave()
    {
        m_holder = std::thread::id();
        m_lock.unlock();
    }

    // Runs `call` (which returns a value) without the gate when the calling
    // thread holds it, and takes it again afterwards; another thread runs it
    // as it is and stops for good afterwards when the gate was closed
    // meanwhile.
    template <class Call>
    auto outside(Call &&call) -> decltype(call())
    {
        const bool held = m_holder == std::this_thread::get_id();
        if (held)
            leave();
        auto result = call();
        if (held)
            enter();
        else
            stopIfClosed();
        return result;
    }

    // Waits until the holder lets go (it is in a blocking call or idle), then
    // closes the gate for good: the worker never passes it again.
    void closeForGood()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closed = true;
    }

private:
    void stopIfClosed()
    {
        bool closed = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            closed = m_closed;
        }
        if (closed)
            park();
    }

    [[noreturn]] static void park()
    {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }

    std::mutex m_lock;
    bool m_closed = false;
    std::atomic<std::thread::id> m_holder{};
};

} // namespace vyx
