// Hands addresses and files to the desktop's default programs.
#include "platform/Services.h"

#include "ChildReaper.h"
#include "Spawn.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sys/wait.h>
#include <unistd.h>

#include <optional>

namespace platform {

// The address as the desktop receives it. Addresses keep their own
// percent-encoding (a mail body's line breaks and escaped "&" stay escaped);
// a path, which may hold "#" or "?", is a file and never parsed as an address.
QUrl UrlToOpen(const QString& strAddress)
{
    if (strAddress.startsWith(u'/'))
        return QUrl::fromLocalFile(strAddress);
    const QUrl url = QUrl::fromEncoded(strAddress.toUtf8(), QUrl::TolerantMode);
    if (!url.scheme().isEmpty())
        return url;
    if (QFileInfo::exists(strAddress))
        return QUrl::fromLocalFile(QFileInfo(strAddress).absoluteFilePath());
    // "www.example.com" opens in the browser, as the Windows shell does.
    return QUrl::fromUserInput(strAddress);
}

namespace {

// xdg-open answers at once when it fails or hands the address on (gio, kde-open,
// exo-open), but without a known desktop it runs the mail program or browser
// itself, in the foreground, until that ends: still running after the wait
// counts as opened. Events go on meanwhile, the user's input aside.
class DesktopUrlOpener final : public IUrlOpener {
public:
    explicit DesktopUrlOpener(std::chrono::milliseconds answerWait) : m_answerWait(answerWait) {}

    bool Open(const QString& strUrl) override
    {
        const spawn::Argv argv(
            QStringList{QStringLiteral("xdg-open"), QString::fromUtf8(UrlToOpen(strUrl).toEncoded())});
        pid_t pid = -1;
        const int err = spawn::ForkWithErrorPipe([&](int errFd) { spawn::ExecOrReport(argv, errFd); }, &pid);
        if (err != 0) {
            if (pid > 0)
                spawn::WaitFor(pid, nullptr);
            return false;
        }
        const Child child{pid, PidFdOpen(pid)};
        const std::optional<int> status = WaitAWhile(child);
        if (!status) {
            m_reaper.Adopt(child);
            return true;
        }
        return spawn::ExitCode(*status) == 0;
    }

private:
    // The child's wait status once it has ended within the wait; nothing while it runs.
    std::optional<int> WaitAWhile(const Child& child) const
    {
        int status = 0;
        if (child.pidFd < 0) {
            const QDeadlineTimer deadline(m_answerWait);
            // Without pidfds (before Linux 5.3) the wait polls; one still running goes to the reaper.
            while (::waitpid(child.pid, &status, WNOHANG) == 0) {
                if (deadline.hasExpired())
                    return std::nullopt;
                QThread::msleep(20);
            }
            return status;
        }
        QEventLoop loop;
        QSocketNotifier ended(child.pidFd, QSocketNotifier::Read);
        QObject::connect(&ended, &QSocketNotifier::activated, &loop, [&] { loop.exit(1); });
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] { loop.exit(0); });
        timer.start(m_answerWait);
        const bool fEnded = loop.exec(QEventLoop::ExcludeUserInputEvents) == 1;
        ended.setEnabled(false);
        if (!fEnded)
            return std::nullopt;
        spawn::WaitFor(child.pid, &status);
        ::close(child.pidFd);
        return status;
    }

    std::chrono::milliseconds m_answerWait;
    Reaper m_reaper;
};

} // namespace

std::unique_ptr<IUrlOpener> CreateUrlOpener(std::chrono::milliseconds answerWait)
{
    return std::make_unique<DesktopUrlOpener>(answerWait);
}

} // namespace platform
