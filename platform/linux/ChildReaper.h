// Children that nobody waits for are reaped as they end, without blocking.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <list>
#include <memory>

#include <sys/types.h>

namespace platform {

// A started child and a descriptor that becomes readable when it ends (-1
// where the kernel has no pidfds).
struct Child {
    pid_t pid = -1;
    int pidFd = -1;
};

// glibc 2.36 declares pidfd_open without C linkage, so C++ cannot link it.
int PidFdOpen(pid_t pid);

// Reaps the children it adopts as they end, from the event loop: by their
// pidfd, else (kernels before 5.3, a seccomp filter) by asking waitpid
// without waiting, on a timer, until they are gone. A child still running
// when the reaper goes is left to the process's own end.
class Reaper {
public:
    Reaper();
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;
    ~Reaper();

    void Adopt(const Child& child);

private:
    struct Entry {
        Child child;
        std::unique_ptr<QSocketNotifier> pNotifier;
    };
    void Poll();

    std::list<Entry> m_entries;
    std::list<pid_t> m_polled; // children without a pidfd
    QTimer m_poll;
    QObject m_receiver;
};

} // namespace platform
