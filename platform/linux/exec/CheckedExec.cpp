#include "CheckedExec.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::exec {
namespace {

bool StartsWith(const char* pszHead, ssize_t n, const char* pszPrefix)
{
    const auto len = ssize_t(std::strlen(pszPrefix));
    return n >= len && std::memcmp(pszHead, pszPrefix, size_t(len)) == 0;
}

// OpenProgram; *pfScript tells a "#!" script from a binary.
int Open(const char* pszPath, bool* pfScript)
{
    // A script's interpreter reads the file as /dev/fd/N: the descriptor must
    // live through the exec. O_NOCTTY: root opens whatever the path names.
    const int fd = open(pszPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -errno;
    int err = 0;
    struct stat info {};
    char head[4] = {};
    ssize_t n = 0;
    if (fstat(fd, &info) != 0) {
        err = errno;
    } else if (!S_ISREG(info.st_mode)) {
        err = EACCES;
    } else {
        do {
            n = pread(fd, head, sizeof head, 0);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            err = errno;
        else if (!StartsWith(head, n, "\x7f" "ELF") && !StartsWith(head, n, "#!"))
            err = ENOEXEC;
    }
    if (err == 0) {
        *pfScript = StartsWith(head, n, "#!");
        return fd;
    }
    close(fd);
    return -err;
}

} // namespace

int OpenProgram(const char* pszPath)
{
    bool fScript = false;
    return Open(pszPath, &fScript);
}

int ExecProgram(const char* pszPath, char* const argv[], char* const envp[])
{
    bool fScript = false;
    const int fd = Open(pszPath, &fScript);
    if (fd < 0)
        return -fd;
    // A binary needs no descriptor of its own file; a script does (above).
    if (!fScript)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    fexecve(fd, argv, envp);
    const int err = errno;
    close(fd);
    return err;
}

} // namespace platform::exec
