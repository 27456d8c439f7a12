/*
 * Reaps adopted children from the event loop without blocking. A child with a pidfd gets a read
 * notifier that, once the child ends, reaps it, closes the descriptor and erases its entry. A
 * child without one joins a list that a 100 ms timer checks with non-blocking waitpid; the timer
 * stops once the list is empty. The destructor makes one last non-blocking wait for each child
 * still held.
 */
#include "ChildReaper.h"

#include "Spawn.h"

#include <cerrno>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

int PidFdOpen(pid_t pid)
{
    // The raw result is -1 where the kernel or a filter refuses pidfds, which Adopt takes as the
    // cue to poll instead.
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

Reaper::Reaper()
{
    m_poll.setInterval(100);
    QObject::connect(&m_poll, &QTimer::timeout, &m_receiver, [this] { Poll(); });
}

Reaper::~Reaper()
{
    for (const pid_t pid : m_polled)
        ::waitpid(pid, nullptr, WNOHANG);
    for (Entry& entry : m_entries) {
        // The notifier goes first, so it never watches a descriptor that is already closed.
        entry.pNotifier.reset();
        ::waitpid(entry.child.pid, nullptr, WNOHANG);
        ::close(entry.child.pidFd);
    }
}

void Reaper::Poll()
{
    for (auto it = m_polled.begin(); it != m_polled.end();) {
        const pid_t got = ::waitpid(*it, nullptr, WNOHANG);
        // A reaped child leaves the list, and so does one that waitpid can no longer report; an
        // interrupted call keeps it for the next tick.
        if (got == *it || (got < 0 && errno != EINTR))
            it = m_polled.erase(it);
        else
            ++it;
    }
    if (m_polled.empty())
        m_poll.stop();
}

void Reaper::Adopt(const Child& child)
{
    if (child.pid <= 0)
        return;
    if (child.pidFd < 0) {
        m_polled.push_back(child.pid);
        if (!m_poll.isActive())
            m_poll.start();
        return;
    }
    m_entries.push_back({child, std::make_unique<QSocketNotifier>(child.pidFd, QSocketNotifier::Read)});
    const auto it = std::prev(m_entries.end());
    // The lambda holds the list iterator, which stays valid while other entries are added or
    // erased.
    QObject::connect(it->pNotifier.get(), &QSocketNotifier::activated, it->pNotifier.get(), [this, it] {
        it->pNotifier->setEnabled(false);
        // The notifier is inside its own signal: it goes once the event loop is back.
        it->pNotifier.release()->deleteLater();
        spawn::WaitFor(it->child.pid, nullptr);
        ::close(it->child.pidFd);
        m_entries.erase(it);
    });
}

} // namespace platform
