#include "ChildReaper.h"

#include "Spawn.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

int PidFdOpen(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

Reaper::~Reaper()
{
    for (Entry& entry : m_entries) {
        entry.pNotifier.reset();
        ::waitpid(entry.child.pid, nullptr, WNOHANG);
        ::close(entry.child.pidFd);
    }
}

void Reaper::Adopt(const Child& child)
{
    if (child.pidFd < 0)
        return;
    m_entries.push_back({child, std::make_unique<QSocketNotifier>(child.pidFd, QSocketNotifier::Read)});
    const auto it = std::prev(m_entries.end());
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
