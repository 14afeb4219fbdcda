// Callbacks the program registers for a window (progress, password prompt), looked up by the command runs.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace arc {

template <class Fn>
class WindowRegistry {
public:
    // A null callback drops the window's registration.
    void set(intptr_t hwnd, Fn fn)
    {
        std::lock_guard lock(mutex_);
        if (fn)
            map_[hwnd] = fn;
        else
            map_.erase(hwnd);
    }
    bool drop(intptr_t hwnd)
    {
        std::lock_guard lock(mutex_);
        return map_.erase(hwnd) > 0;
    }
    Fn find(intptr_t hwnd) const
    {
        std::lock_guard lock(mutex_);
        const auto it = map_.find(hwnd);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<intptr_t, Fn> map_;
};

}
