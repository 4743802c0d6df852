#pragma once
// Polls `done` until it holds or `timeout` has passed: what another thread
// or process does shows only after a while.

#include <chrono>
#include <functional>
#include <thread>

namespace refreshd::test {

inline bool eventually(const std::function<bool()> &done, std::chrono::milliseconds timeout,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(2))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

} // namespace refreshd::test
