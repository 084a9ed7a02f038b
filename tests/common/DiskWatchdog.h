#pragma once
// Releases a held disk (PowerCut::hold) after a time unless the test ended it first: a test of who
// waits for a slow disk fails, never hangs.
#include "PowerCut.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testenv {

class DiskWatchdog
{
public:
    DiskWatchdog(PowerCut &Disk, std::chrono::milliseconds Limit)
        : m_thread([this, &Disk, Limit] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, Limit, [this] { return m_over; })) {
                  m_fired = true;
                  Disk.release();
              }
          })
    {
    }
    ~DiskWatchdog() { end(); }
    DiskWatchdog(const DiskWatchdog &) = delete;
    DiskWatchdog &operator=(const DiskWatchdog &) = delete;

    // Ends the watch; whether it had to release the disk.
    bool end()
    {
        {
            std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_over = false;
    bool m_fired = false;
    std::thread m_thread;
};

} // namespace testenv
