// The standard icons of both programs' own boxes, task dialogs and file
// dialogs come from the system's icon themes or from the program itself,
// never from a theme in a folder that the user's programs write: there, one
// file can block the GUI thread for good or swell the process by gigabytes.
#include "DesktopFixture.h"
#include "Pictures.h"
#include "TaskDialog.h"
#include "Waits.h"

#include "platform/IconThemes.h"
#include "platform/ProgramIcons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIcon>
#include <QMessageBox>
#include <QStyle>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::DesktopFixture;
using testing_support::WaitUntil;

namespace {

qint64 PeakKB()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak afresh from what the process holds now.
bool ResetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// Every file or folder opened below a folder, by any process, from now on.
class OpenWatch {
public:
    explicit OpenWatch(const QString& strRoot) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Listed before any watch: the listing opens them.
        QStringList folders{strRoot};
        QDirIterator it(strRoot, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << it.next();
        for (const QString& strFolder : folders)
            Watch(strFolder);
    }
    ~OpenWatch() { ::close(m_fd); }

    bool Valid() const { return m_fd >= 0; }

    // The names opened since the watch began.
    QStringList Opened() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        ssize_t got;
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + at);
                names << (pEvent->len ? QString::fromLocal8Bit(pEvent->name) : QStringLiteral("(a folder itself)"));
                at += ssize_t(sizeof(inotify_event) + pEvent->len);
            }
        }
        return names;
    }

private:
    void Watch(const QString& strFolder)
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(strFolder).constData(), IN_OPEN);
    }

    int m_fd;
};

// Opens a FIFO's writing end whenever a reader waits in its open, so that a
// reader blocked there goes on (and the test can fail rather than hang).
class FifoWatchdog {
public:
    explicit FifoWatchdog(QString strFifo)
        : m_thread([this, path = QFile::encodeName(strFifo)](std::stop_token stop) {
              struct stat st {};
              if (::stat(path.constData(), &st) != 0 || !S_ISFIFO(st.st_mode))
                  return;
              while (!stop.stop_requested()) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      m_fOpened = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }

    bool ReaderCame() const { return m_fOpened; }

private:
    std::atomic<bool> m_fOpened = false;
    std::jthread m_thread;
};

// The icon theme as Qt's xcb platform sets it up at start on a desktop that
// names hicolor (the user's data folder first), then what the application
// object makes of it.
void StartAsOnADesktop(const QString& strDataHome)
{
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setThemeSearchPaths({strDataHome + QStringLiteral("/icons"), QStringLiteral("/usr/share/icons"),
                                QStringLiteral(":/icons")});
    QIcon::setFallbackSearchPaths({strDataHome + QStringLiteral("/pixmaps"), QStringLiteral("/usr/share/pixmaps")});
    platform::ReadIconThemesFromSystemFoldersOnly();
}

constexpr char kIndex[] = "[Icon Theme]\nName=Hicolor\nDirectories=16x16/status,32x32/status,scalable/status,"
                          "16x16/mimetypes,16x16/places\n\n"
                          "[16x16/status]\nSize=16\nContext=Status\nType=Threshold\n\n"
                          "[32x32/status]\nSize=32\nContext=Status\nType=Threshold\n\n"
                          "[scalable/status]\nSize=48\nMinSize=8\nMaxSize=512\nContext=Status\nType=Scalable\n\n"
                          "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Threshold\n\n"
                          "[16x16/places]\nSize=16\nContext=Places\nType=Threshold\n";

QByteArray PngOfManyTexts()
{
    QByteArray chunks;
    for (int i = 0; i < 40; ++i)
        chunks += testing_support::CompressedText("k" + QByteArray::number(i), 7900000);
    return testing_support::GreyPng(32, 32, chunks);
}

} // namespace

TEST(OwnWindowIcons, OnlyFoldersThatRootAloneWritesCount)
{
    DesktopFixture f;
    const QString strHome = QDir::homePath();
    ASSERT_TRUE(QDir().mkpath(strHome + QStringLiteral("/.icons")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/icons"), strHome + QStringLiteral("/system-icons")));
    struct stat st {};
    ASSERT_EQ(::stat("/usr/share/icons", &st), 0);
    ASSERT_EQ(st.st_uid, 0u) << "this machine's /usr/share/icons is not root's";
    const struct {
        QString strFolder;
        bool fOnlyRoot;
    } cases[] = {
        {QStringLiteral("/usr/share/icons"), true},
        {QStringLiteral("/usr/share/icons/"), true},
        {QStringLiteral("/usr/../usr/share/icons"), true},
        {QStringLiteral("usr/share/icons"), false},
        {QStringLiteral("/usr/share/no-such-folder"), false},
        {QStringLiteral("/tmp"), false},
        {f.Root() + QStringLiteral("/home"), false},
        {strHome + QStringLiteral("/.icons"), false},
        // Its owner may point it elsewhere at any time.
        {strHome + QStringLiteral("/system-icons"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::OnlyRootWrites(c.strFolder), c.fOnlyRoot) << c.strFolder.toStdString();
}

TEST(OwnWindowIcons, TheUsersFoldersLeaveQtsListsAndTheThemeNameStays)
{
    DesktopFixture f;
    StartAsOnADesktop(f.Root() + QStringLiteral("/home"));
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("hicolor"));
    EXPECT_EQ(QIcon::themeSearchPaths(), QStringList({QStringLiteral("/usr/share/icons"), QStringLiteral(":/icons")}));
    const QStringList fallback = QFileInfo(QStringLiteral("/usr/share/pixmaps")).isDir()
                                     ? QStringList{QStringLiteral("/usr/share/pixmaps")}
                                     : QStringList{QStringLiteral(":/icons")};
    EXPECT_EQ(QIcon::fallbackSearchPaths(), fallback);
}

// Each hostile file in turn, in the theme of the user's data folder: every
// standard icon of a box, a task dialog and a file dialog is drawn without
// opening anything there, and the process's peak stays where it was. The
// program icons, which read that theme in their own reader, change nothing.
TEST(OwnWindowIcons, AHostileThemeOfTheUsersIsNeverRead)
{
    const struct {
        const char* pszName;
        std::function<void(DesktopFixture&, const QString&)> fnMake;
    } cases[] = {
        {"a FIFO as the theme's index",
         [](DesktopFixture&, const QString& strTheme) {
             ASSERT_TRUE(QDir().mkpath(strTheme));
             ASSERT_EQ(::mkfifo(QFile::encodeName(strTheme + QStringLiteral("/index.theme")).constData(), 0600), 0);
         }},
        {"a PNG whose 40 text chunks unpack to 316 MB",
         [](DesktopFixture& f, const QString&) {
             f.File(QStringLiteral("home/icons/hicolor/index.theme"), kIndex);
             const QByteArray png = PngOfManyTexts();
             for (const char* pszName : {"dialog-question", "dialog-warning", "dialog-information", "dialog-error"})
                 f.File(QStringLiteral("home/icons/hicolor/32x32/status/%1.png").arg(QLatin1String(pszName)), png);
             for (const char* pszName : {"text-plain", "image-png", "text-html", "text-x-generic"})
                 f.File(QStringLiteral("home/icons/hicolor/16x16/mimetypes/%1.png").arg(QLatin1String(pszName)), png);
             f.File(QStringLiteral("home/icons/hicolor/16x16/places/folder.png"), png);
         }},
        {"a drawing that takes seconds",
         [](DesktopFixture& f, const QString&) {
             f.File(QStringLiteral("home/icons/hicolor/index.theme"), kIndex);
             f.File(QStringLiteral("home/icons/hicolor/scalable/status/dialog-question.svg"),
                    testing_support::SlowSvg(4000));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        DesktopFixture f;
        const QString strTheme = f.Root() + QStringLiteral("/home/icons/hicolor");
        c.fnMake(f, strTheme);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        f.File(QStringLiteral("files/a.png"), testing_support::EncodedPicture(4, 4, "png"));
        f.File(QStringLiteral("files/b.txt"), "text");
        f.File(QStringLiteral("files/c.html"), "<html></html>");
        ASSERT_TRUE(QDir().mkpath(f.Root() + QStringLiteral("/files/d")));
        StartAsOnADesktop(f.Root() + QStringLiteral("/home"));
        // Hourvane's program icons read the entries and set their theme up.
        auto pIcons = testing_support::ProgramIcons({16, 32});
        ASSERT_TRUE(WaitUntil([&] { return pIcons->IconOf(QStringLiteral("/nowhere/none")).has_value(); }));

        const OpenWatch watch(f.Root() + QStringLiteral("/home/icons"));
        ASSERT_TRUE(watch.Valid());
        const FifoWatchdog watchdog(strTheme + QStringLiteral("/index.theme"));
        ASSERT_TRUE(ResetPeakMemory());
        const qint64 intBeforeKB = PeakKB();

        for (const QMessageBox::Icon icon :
             {QMessageBox::Question, QMessageBox::Warning, QMessageBox::Information, QMessageBox::Critical}) {
            QMessageBox box(icon, QStringLiteral("Hourvane"), QStringLiteral("Exit?"));
            box.show();
            EXPECT_FALSE(box.iconPixmap().isNull());
        }
        for (const int intIcon : {81, 84, 98, 99, 104, 105, 106, 107}) {
            TTaskDialog dlg(nullptr, QStringLiteral("Hourvane"), QStringLiteral("Instruction"),
                            QStringLiteral("Content"), intIcon, TTaskDialog::FlagYes | TTaskDialog::FlagNo);
            dlg.show();
            dlg.grab();
        }
        {
            QFileDialog dlg(nullptr, QStringLiteral("Export"), f.Root() + QStringLiteral("/files"));
            dlg.setOption(QFileDialog::DontUseNativeDialog);
            auto* pModel = dlg.findChild<QFileSystemModel*>();
            ASSERT_NE(pModel, nullptr);
            bool fLoaded = false;
            QObject::connect(pModel, &QFileSystemModel::directoryLoaded, [&] { fLoaded = true; });
            dlg.show();
            EXPECT_TRUE(WaitUntil([&] { return fLoaded; })) << "the file dialog never listed its folder";
            const QModelIndex folder = pModel->index(f.Root() + QStringLiteral("/files"));
            EXPECT_EQ(pModel->rowCount(folder), 4);
            for (int row = 0; row < pModel->rowCount(folder); ++row)
                EXPECT_FALSE(pModel->fileIcon(pModel->index(row, 0, folder)).isNull());
            dlg.grab();
        }
        QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);

        EXPECT_FALSE(watchdog.ReaderCame()) << "the theme's FIFO was opened";
        EXPECT_EQ(watch.Opened(), QStringList());
        // The PNG alone took the process from 70 MB to 1.6 GB.
        EXPECT_LT(PeakKB() - intBeforeKB, 200 * 1024);
    }
}
