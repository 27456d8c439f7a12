// hv_icon_reader: decodes program icons for Hourvane, which starts it, in a
// process of its own under an address-space limit, so that no picture can
// crash, freeze or swell Hourvane. Hourvane keeps the deadline and kills it.
// Requests come on standard input, answers go to standard output (both are
// Hourvane's socket).
#include "AllocationWatch.h"
#include "IconReaderWire.h"

#include "platform/ProgramIcons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QThreadPool>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using platform::iconreader::Request;

// Room for Qt with its offscreen platform, fonts and the SVG engine (140 MB
// of address space), and for one picture at the limits Hourvane's checks
// allow: the largest such drawing took the reader to 283 MB here
// (hv_bench_icons), so this leaves it half as much again.
constexpr rlim_t kAddressSpaceBytes = rlim_t(512) << 20;

// Exit codes, for whoever reads them.
enum : int { kOrphan = 2, kOutOfMemory = 3, kBroken = 4 };

bool ReadAll(int fd, char* p, size_t n)
{
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

// The theme's icon at each size, as Hourvane's own theme would find it,
// else the first loose picture of that name.
QList<QImage> ThemeImages(const Request& request)
{
    if (QIcon::themeSearchPaths() != request.themeFolders)
        QIcon::setThemeSearchPaths(request.themeFolders);
    if (QIcon::fallbackSearchPaths() != request.fallbackFolders)
        QIcon::setFallbackSearchPaths(request.fallbackFolders);
    if (QIcon::themeName() != request.strTheme)
        QIcon::setThemeName(request.strTheme);
    if (QIcon::hasThemeIcon(request.strTarget)) {
        const QIcon icon = QIcon::fromTheme(request.strTarget);
        QList<QImage> images;
        for (const int side : request.sizes) {
            QImage image = icon.pixmap(QSize(side, side)).toImage();
            if (image.isNull())
                return {};
            // A scale factor in the environment makes pixmaps larger than asked.
            if (image.width() > side || image.height() > side)
                image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            images << image;
        }
        return images;
    }
    for (const QString& strFolder : request.pixmapFolders) {
        for (const char* pszExt : {".png", ".xpm", ".svg"}) {
            const QString strFile = strFolder + u'/' + request.strTarget + QLatin1String(pszExt);
            if (QFileInfo::exists(strFile))
                return platform::ReadIconPicture(strFile, request.sizes);
        }
    }
    return {};
}

// The reader's Qt messages are about other programs' files (a drawing's
// broken picture, its whole data address included): not Hourvane's to print.
void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

QList<QImage> Images(const Request& request)
{
    return request.kind == Request::Kind::Theme ? ThemeImages(request)
                                                : platform::ReadIconPicture(request.strTarget, request.sizes);
}

} // namespace

int main(int argc, char** argv)
{
    // Dies with Hourvane. A Hourvane that died before this line never sends
    // the signal: the parent must still be the one argv[1] names.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 2 || ::getppid() != pid_t(std::atoll(argv[1])))
        return kOrphan;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
#ifndef HV_SANITIZE
    // AddressSanitizer reserves terabytes of address space: it cannot run under this.
    const rlimit space{kAddressSpaceBytes, kAddressSpaceBytes};
    ::setrlimit(RLIMIT_AS, &space);
#endif
    // One heap: each thread's own arena would reserve 64 MB of the limit.
    ::mallopt(M_ARENA_MAX, 1);
    // No display, and no platform theme that would open one behind Qt's back.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* pszName : {"QT_QPA_PLATFORMTHEME", "DISPLAY", "WAYLAND_DISPLAY"})
        qunsetenv(pszName);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    qInstallMessageHandler(DropMessage);
    // Qt scales and converts large images on a thread per processor, and each
    // thread's stack comes out of the limit: on a machine of many processors
    // that alone would use it up.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // What Qt's start may have tried in vain is no picture's failure.
    iconreader::TakeAllocationFailure();
    if (!WriteAll(STDOUT_FILENO, &platform::iconreader::kReady, 1))
        return kBroken;
    try {
        for (;;) {
            char length[4];
            if (!ReadAll(STDIN_FILENO, length, sizeof length))
                return 0; // Hourvane closed the socket
            const quint32 bytes = platform::iconreader::RequestLength(length);
            if (bytes > quint32(platform::iconreader::kMaxRequestBytes))
                return kBroken;
            QByteArray body(qsizetype(bytes), Qt::Uninitialized);
            if (!ReadAll(STDIN_FILENO, body.data(), size_t(body.size())))
                return kBroken;
            const std::optional<Request> request = platform::iconreader::DecodeRequest(body);
            if (!request)
                return kBroken;
            const QList<QImage> images = Images(*request);
            if (iconreader::TakeAllocationFailure())
                throw std::bad_alloc();
            const QByteArray answer = platform::iconreader::EncodeAnswer(images, request->sizes);
            if (!WriteAll(STDOUT_FILENO, answer.constData(), size_t(answer.size())))
                return kBroken;
        }
    } catch (const std::bad_alloc&) {
        // Whatever was being decoded may be left half-made: a fresh reader
        // serves the next picture.
        return kOutOfMemory;
    }
}
