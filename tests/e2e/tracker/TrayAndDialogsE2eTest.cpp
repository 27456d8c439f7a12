// Hourvane's window under a real window manager, with and without a
// notification area: closing, Esc and "Hide in sys-tray" hide the window where
// the tray can bring it back and minimise it where nothing could; a tray that
// appears later shows the icon. Every dialog and box opens above the main
// window kept on top, as the active window, and the main window takes clicks
// again once it has closed.
#include "QtPrinters.h"
#include "Waits.h"
#include "XSession.h"

#include "MainIcons.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QRegularExpression>
#include <QThread>

#include <functional>
#include <optional>

#include <sys/stat.h>

using namespace std::chrono_literals;

using testing_support::WaitUntil;

namespace {

using WindowId = quint32;

// The windows an xprop line of a WINDOW property names, in its order.
QList<WindowId> WindowsIn(const QString& strXprop)
{
    static const QRegularExpression reId(QStringLiteral("0x[0-9a-fA-F]+"));
    QList<WindowId> ids;
    for (auto it = reId.globalMatch(strXprop.section(u'#', 1)); it.hasNext();)
        ids << it.next().captured().mid(2).toUInt(nullptr, 16);
    return ids;
}

QString Arg(WindowId id)
{
    return QString::number(id);
}

// Hourvane in the session, and what X tells about its windows.
class HourvaneWindows {
public:
    struct Window {
        WindowId id = 0;
        QString strName;
        QRect geometry;
        bool fViewable = false;
        bool fOverrideRedirect = false;
        bool fOnRoot = false; // a top-level window, not embedded in another program's
    };
    enum class MainState { Normal, Iconic, Hidden };

    // Starts the program with its default settings, without the update check.
    explicit HourvaneWindows(XSession& session)
        : m_session(session)
    {
        const QString strFolder = QDir::homePath() + QStringLiteral("/.config/Hourvane");
        QDir().mkpath(strFolder);
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
        QFile config(strFolder + QStringLiteral("/config.dat"));
        if (config.open(QIODevice::WriteOnly))
            config.write(">General\r\nCheckUpdatesOnStartup = False\r\n<\r\n");
        m_strMessages = strFolder + QStringLiteral("/HVN_AppMessage.log");
        QFile::remove(m_strMessages);
        m_pProcess = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    }

    // Start-up has ended with monitoring on, its last step.
    bool Started() const
    {
        return WaitUntil([&] {
            QFile log(m_strMessages);
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("Log activated");
        });
    }

    QProcess& Process() const { return *m_pProcess; }

    QList<Window> All() const
    {
        QList<Window> windows;
        const QStringList ids = m_session
                                    .Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"),
                                                                     QString::number(m_pProcess->processId())})
                                    .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& strId : ids) {
            Window w;
            w.id = strId.trimmed().toUInt();
            const QString strInfo = m_session.Run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"),
                                                                              QStringLiteral("-stats"),
                                                                              QStringLiteral("-id"), Arg(w.id)});
            const auto number = [&](const char* szLabel) {
                const QRegularExpression re(QLatin1String(szLabel) + QStringLiteral(":\\s+(-?\\d+)"));
                return re.match(strInfo).captured(1).toInt();
            };
            w.geometry = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                               number("Height"));
            w.fViewable = strInfo.contains(QStringLiteral("Map State: IsViewable"));
            w.fOverrideRedirect = strInfo.contains(QStringLiteral("Override Redirect State: yes"));
            static const QRegularExpression reRoot(QStringLiteral("Root window id: (0x[0-9a-f]+)"));
            static const QRegularExpression reParent(QStringLiteral("Parent window id: (0x[0-9a-f]+)"));
            const QString strRoot = reRoot.match(strInfo).captured(1);
            w.fOnRoot = !strRoot.isEmpty() && reParent.match(strInfo).captured(1) == strRoot;
            w.strName = m_session.WindowName(Arg(w.id));
            windows << w;
        }
        return windows;
    }

    // "Normal", "Iconic", "Withdrawn", or empty while the window manager does not hold the window.
    QString WmState(WindowId id) const
    {
        static const QRegularExpression reState(QStringLiteral("window state: (\\w+)"));
        return reState.match(m_session.Run(QStringLiteral("xprop"), {QStringLiteral("-id"), Arg(id),
                                                                      QStringLiteral("WM_STATE")}))
            .captured(1);
    }

    std::optional<WindowId> Active() const
    {
        const QList<WindowId> ids = WindowsIn(
            m_session.Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
        return ids.isEmpty() ? std::nullopt : std::optional(ids.first());
    }

    // The main window is the large one of the windows named after the program.
    std::optional<Window> Main() const
    {
        std::optional<Window> main;
        for (const Window& w : All()) {
            if (w.strName == QLatin1String("Hourvane") && w.geometry.width() >= 760 &&
                (!main || !WmState(w.id).isEmpty()))
                main = w;
        }
        return main;
    }

    MainState MainWindowState() const
    {
        for (const Window& w : All()) {
            if (w.strName != QLatin1String("Hourvane") || w.geometry.width() < 760)
                continue;
            const QString strState = WmState(w.id);
            if (strState == QLatin1String("Normal") && w.fViewable)
                return MainState::Normal;
            if (strState == QLatin1String("Iconic"))
                return MainState::Iconic;
        }
        return MainState::Hidden;
    }

    // The icon: a window named after the program, shown inside the tray.
    std::optional<Window> TrayIcon() const
    {
        for (const Window& w : All()) {
            if (w.strName == QLatin1String("Hourvane") && w.fViewable && !w.fOnRoot)
                return w;
        }
        return std::nullopt;
    }

    // The windows, for a failure message.
    std::string Describe() const
    {
        QString str;
        for (const Window& w : All())
            str += QStringLiteral("\n%1 \"%2\" %3,%4 %5x%6%7%8%9 %10")
                       .arg(w.id)
                       .arg(w.strName)
                       .arg(w.geometry.x())
                       .arg(w.geometry.y())
                       .arg(w.geometry.width())
                       .arg(w.geometry.height())
                       .arg(w.fViewable ? QStringLiteral(" shown") : QString())
                       .arg(w.fOverrideRedirect ? QStringLiteral(" unmanaged") : QString())
                       .arg(w.fOnRoot ? QString() : QStringLiteral(" embedded"))
                       .arg(WmState(w.id));
        return (str + QStringLiteral("\nactive: ") + QString::number(Active().value_or(0))).toStdString();
    }

    std::optional<Window> Shown(const QString& strName) const
    {
        for (const Window& w : All()) {
            if (w.strName == strName && w.fViewable && !w.fOverrideRedirect)
                return w;
        }
        return std::nullopt;
    }

    // A menu is open: a shown top-level window that the window manager leaves alone.
    bool MenuOpen() const
    {
        for (const Window& w : All()) {
            if (w.fViewable && w.fOverrideRedirect && w.fOnRoot)
                return true;
        }
        return false;
    }

    // The client window that the pointer is over at this place of the screen.
    WindowId UnderPointerAt(QPoint point) const
    {
        m_session.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                                  QString::number(point.y())});
        static const QRegularExpression reWindow(QStringLiteral("WINDOW=(\\d+)"));
        return reWindow
            .match(m_session.Run(QStringLiteral("xdotool"),
                                 {QStringLiteral("getmouselocation"), QStringLiteral("--shell")}))
            .captured(1)
            .toUInt();
    }

    bool KeptOnTop(WindowId id) const
    {
        return m_session.Run(QStringLiteral("xprop"), {QStringLiteral("-id"), Arg(id), QStringLiteral("_NET_WM_STATE")})
            .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }

    void Activate(WindowId id) const
    {
        m_session.Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), Arg(id)});
    }

    void Keys(const QStringList& slKeys) const
    {
        m_session.Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} +
                                                     slKeys);
    }

    void Click(WindowId id, QPoint point, int intButton = 1) const
    {
        m_session.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), Arg(id),
                                                  QString::number(point.x()), QString::number(point.y()),
                                                  QStringLiteral("click"), QString::number(intButton)});
    }

    // Opens the main window's File menu with a click on its first item.
    bool OpenFileMenu() const
    {
        const std::optional<Window> main = Main();
        if (!main)
            return false;
        Click(main->id, QPoint(12, 8));
        const bool fOpen = WaitUntil([&] { return MenuOpen(); });
        if (!fOpen)
            ADD_FAILURE() << "the File menu did not open:" << Describe();
        return fOpen;
    }

    // Clicks the tray icon until fnDone holds: the icon the program made
    // first is replaced while it starts, and a click on the one going is lost.
    bool ClickTrayIcon(int intButton, const std::function<bool()>& fnDone) const
    {
        const bool fDone = WaitUntil([&] {
            const std::optional<Window> icon = TrayIcon();
            if (!icon)
                return false;
            Click(icon->id, QPoint(8, 8), intButton);
            return WaitUntil(fnDone, 5s);
        });
        if (!fDone)
            ADD_FAILURE() << "a click on the tray icon did nothing:" << Describe();
        return fDone;
    }

    // A click on the tray icon shows the window.
    bool RestoreFromTray() const
    {
        return ClickTrayIcon(1, [&] { return MainWindowState() == MainState::Normal; });
    }

    bool OpenTrayMenu() const
    {
        return ClickTrayIcon(3, [&] { return MenuOpen(); });
    }

private:
    XSession& m_session;
    QString m_strMessages;
    QProcess* m_pProcess = nullptr;
};

using MainState = HourvaneWindows::MainState;

std::ostream& operator<<(std::ostream& os, MainState state)
{
    return os << (state == MainState::Normal ? "normal" : state == MainState::Iconic ? "iconic" : "hidden");
}

// The three ways of putting the window away, each from the shown window.
struct PutAway {
    const char* szName;
    std::function<void(const HourvaneWindows&)> fnDo;
};

const PutAway kPutAways[] = {
    // The window manager's close, as the frame's close button.
    {"close", [](const HourvaneWindows& hv) { hv.Keys({QStringLiteral("alt+F4")}); }},
    {"Esc", [](const HourvaneWindows& hv) { hv.Keys({QStringLiteral("Escape")}); }},
    // File menu: monitoring, save log, save statistics, then "Hide in sys-tray".
    {"Hide in sys-tray",
     [](const HourvaneWindows& hv) {
         ASSERT_TRUE(hv.OpenFileMenu());
         hv.Keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                  QStringLiteral("Return")});
     }},
};

} // namespace

TEST(TrayE2e, WithoutTrayTheWindowShowsAndIsMinimisedInsteadOfHidden)
{
    XSession session(XSession::Tray::Without);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    HourvaneWindows hv(session);
    ASSERT_TRUE(hv.Started());
    ASSERT_TRUE(WaitUntil([&] { return hv.MainWindowState() == MainState::Normal; }))
        << "without a tray the window shows at start";

    for (const PutAway& way : kPutAways) {
        SCOPED_TRACE(way.szName);
        const auto main = hv.Main();
        ASSERT_TRUE(main);
        hv.Activate(main->id);
        way.fnDo(hv);
        EXPECT_TRUE(WaitUntil([&] { return hv.MainWindowState() == MainState::Iconic; }))
            << hv.MainWindowState();
        EXPECT_EQ(hv.Process().state(), QProcess::Running);
        // The window manager brings the minimised window back.
        hv.Activate(main->id);
        ASSERT_TRUE(WaitUntil([&] { return hv.MainWindowState() == MainState::Normal; }));
    }
}

TEST(TrayE2e, WithTrayTheWindowIsHiddenAndTheIconBringsItBack)
{
    XSession session(XSession::Tray::With);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    HourvaneWindows hv(session);
    ASSERT_TRUE(hv.Started());
    ASSERT_TRUE(WaitUntil([&] { return hv.TrayIcon().has_value(); })) << "no tray icon";
    EXPECT_EQ(hv.MainWindowState(), MainState::Hidden);

    for (const PutAway& way : kPutAways) {
        SCOPED_TRACE(way.szName);
        ASSERT_TRUE(hv.RestoreFromTray());
        const auto main = hv.Main();
        ASSERT_TRUE(main);
        hv.Activate(main->id);
        way.fnDo(hv);
        EXPECT_TRUE(WaitUntil([&] { return hv.MainWindowState() == MainState::Hidden; }))
            << hv.MainWindowState();
        EXPECT_EQ(hv.Process().state(), QProcess::Running);
    }
}

TEST(TrayE2e, TrayThatAppearsLaterShowsTheIcon)
{
    XSession session(XSession::Tray::Without);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    HourvaneWindows hv(session);
    ASSERT_TRUE(hv.Started());
    ASSERT_TRUE(WaitUntil([&] { return hv.MainWindowState() == MainState::Normal; }));
    const auto main = hv.Main();
    ASSERT_TRUE(main);
    hv.Activate(main->id);
    hv.Keys({QStringLiteral("Escape")});
    ASSERT_TRUE(WaitUntil([&] { return hv.MainWindowState() == MainState::Iconic; }));
    EXPECT_FALSE(hv.TrayIcon());

    ASSERT_TRUE(session.RestartWindowManager(XSession::Tray::With)) << session.Error();
    ASSERT_TRUE(WaitUntil([&] { return hv.TrayIcon().has_value(); })) << "the icon did not come with the tray";
    // The icon works: it brings the minimised window back.
    EXPECT_TRUE(hv.RestoreFromTray()) << hv.MainWindowState();
}

namespace {

// A dialog or box: how it opens, its title, how it closes, and whether
// another program's window is the active one when it opens.
struct DialogCase {
    const char* szName;
    QString strTitle;
    std::function<void(const HourvaneWindows&)> fnOpen;
    QStringList slCloseKeys;
    bool fOtherProgramActive = false;
};

} // namespace

TEST(DialogsE2e, EachDialogIsTheTopActiveWindowAboveTheMainWindowKeptOnTop)
{
    XSession session(XSession::Tray::With);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    HourvaneWindows hv(session);
    ASSERT_TRUE(hv.Started());
    ASSERT_TRUE(WaitUntil([&] { return hv.TrayIcon().has_value(); })) << "no tray icon";
    session.Start(QStringLiteral(HV_XWINDOW_HELPER_PATH), {QStringLiteral("Other program")});
    const std::optional<QString> other = session.WaitForWindow(QStringLiteral("^Other program$"));
    ASSERT_TRUE(other);

    const auto keys = [](QStringList slKeys) { return [slKeys](const HourvaneWindows& w) { w.Keys(slKeys); }; };
    const DialogCase cases[] = {
        {"about", QStringLiteral("About..."), keys({QStringLiteral("F1")}), {QStringLiteral("Escape")}},
        {"options", QStringLiteral("Options"), keys({QStringLiteral("ctrl+o")}), {QStringLiteral("Escape")}},
        // "?" is the fourth menu; its first item.
        {"bug report", QStringLiteral("Bug reporting"),
         [](const HourvaneWindows& w) {
             ASSERT_TRUE(w.OpenFileMenu());
             w.Keys({QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
                     QStringLiteral("Return")});
         },
         {QStringLiteral("Escape")}},
        {"save dialog", QStringLiteral("SaveApplication log"), keys({QStringLiteral("ctrl+s")}),
         {QStringLiteral("Escape")}},
        // The tray menu's last item, while another program is in front: no
        // window of Hourvane is active. The question is answered No.
        {"exit question", QStringLiteral("Exit from Hourvane"),
         [](const HourvaneWindows& w) {
             ASSERT_TRUE(w.OpenTrayMenu());
             w.Keys({QStringLiteral("Up"), QStringLiteral("Return")});
         },
         {QStringLiteral("alt+n")}, true},
        // The tray menu's "About...", the same way.
        {"about from the tray", QStringLiteral("About..."),
         [](const HourvaneWindows& w) {
             ASSERT_TRUE(w.OpenTrayMenu());
             w.Keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
         },
         {QStringLiteral("Escape")}, true},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.szName);
        if (hv.MainWindowState() != MainState::Normal) {
            ASSERT_TRUE(hv.RestoreFromTray());
        }
        const auto main = hv.Main();
        ASSERT_TRUE(main);
        ASSERT_TRUE(hv.KeptOnTop(main->id)) << "the main window is not kept on top";
        hv.Activate(c.fOtherProgramActive ? other->toUInt() : main->id);

        c.fnOpen(hv);
        std::optional<HourvaneWindows::Window> dialog;
        ASSERT_TRUE(WaitUntil([&] { return (dialog = hv.Shown(c.strTitle)).has_value(); }));
        EXPECT_TRUE(WaitUntil([&] { return hv.Active() == dialog->id; }))
            << "active: " << hv.Active().value_or(0) << ", dialog: " << dialog->id;
        // Nothing covers it: at its centre the pointer is over the dialog itself.
        EXPECT_TRUE(main->geometry.contains(dialog->geometry.center()));
        EXPECT_EQ(hv.UnderPointerAt(dialog->geometry.center()), dialog->id);
        EXPECT_EQ(session.IconSizes(dialog->id), mainicons::AppIcon().availableSizes());

        hv.Keys(c.slCloseKeys);
        ASSERT_TRUE(WaitUntil([&] { return !hv.Shown(c.strTitle); }));
        EXPECT_EQ(hv.Process().state(), QProcess::Running);
        // The main window takes clicks again: its menu opens, and Esc closes it.
        ASSERT_EQ(hv.MainWindowState(), MainState::Normal);
        EXPECT_TRUE(hv.OpenFileMenu());
        hv.Keys({QStringLiteral("Escape")});
        EXPECT_TRUE(WaitUntil([&] { return !hv.MenuOpen(); }));
    }
}

TEST(DialogsE2e, AboveTheMainWindowAlsoAfterAlwaysOnTopWasSwitchedOffAndOn)
{
    XSession session(XSession::Tray::With);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    HourvaneWindows hv(session);
    ASSERT_TRUE(hv.Started());
    ASSERT_TRUE(hv.RestoreFromTray());
    const auto showAndClose = [&](const QString& strKey, const QString& strTitle) {
        SCOPED_TRACE(strTitle.toStdString());
        const auto main = hv.Main();
        ASSERT_TRUE(main);
        hv.Activate(main->id);
        hv.Keys({strKey});
        std::optional<HourvaneWindows::Window> dialog;
        ASSERT_TRUE(WaitUntil([&] { return (dialog = hv.Shown(strTitle)).has_value(); }));
        EXPECT_TRUE(WaitUntil([&] { return hv.Active() == dialog->id; }));
        EXPECT_EQ(hv.UnderPointerAt(dialog->geometry.center()), dialog->id) << hv.Describe();
        hv.Keys({QStringLiteral("Escape")});
        ASSERT_TRUE(WaitUntil([&] { return !hv.Shown(strTitle); }));
    };
    // Shown once, the dialogs have their own windows, made for the main window as it was.
    showAndClose(QStringLiteral("F1"), QStringLiteral("About..."));
    showAndClose(QStringLiteral("ctrl+o"), QStringLiteral("Options"));

    // Tools, its first item "Always on top": off, then on again. The toolkit
    // may make the main window's own window anew when its flags change.
    for (const bool fOnTop : {false, true}) {
        ASSERT_TRUE(hv.OpenFileMenu());
        hv.Keys({QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Return")});
        ASSERT_TRUE(WaitUntil([&] {
            const auto main = hv.Main();
            return main && main->fViewable && hv.KeptOnTop(main->id) == fOnTop;
        })) << fOnTop << hv.Describe();
    }

    showAndClose(QStringLiteral("F1"), QStringLiteral("About..."));
    showAndClose(QStringLiteral("ctrl+o"), QStringLiteral("Options"));
}

TEST(DialogsE2e, AboutFromTheTrayWhileTheWindowIsHiddenOrMinimised)
{
    XSession session(XSession::Tray::With);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    HourvaneWindows hv(session);
    ASSERT_TRUE(hv.Started());
    const auto minimise = [&] {
        ASSERT_TRUE(hv.RestoreFromTray());
        const auto main = hv.Main();
        ASSERT_TRUE(main);
        session.Run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                                                QString::number(main->id)});
        ASSERT_TRUE(WaitUntil([&] { return hv.MainWindowState() == MainState::Iconic; }));
    };
    const std::pair<const char*, std::function<void()>> states[] = {
        {"hidden", [] {}},
        {"minimised", minimise},
    };
    for (const auto& [szState, fnState] : states) {
        SCOPED_TRACE(szState);
        fnState();
        ASSERT_TRUE(hv.OpenTrayMenu());
        hv.Keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
        std::optional<HourvaneWindows::Window> dialog;
        ASSERT_TRUE(WaitUntil([&] { return (dialog = hv.Shown(QStringLiteral("About..."))).has_value(); }))
            << hv.Describe();
        EXPECT_TRUE(WaitUntil([&] { return hv.Active() == dialog->id; })) << hv.Describe();
        EXPECT_EQ(hv.UnderPointerAt(dialog->geometry.center()), dialog->id) << hv.Describe();
        hv.Keys({QStringLiteral("Escape")});
        ASSERT_TRUE(WaitUntil([&] { return !hv.Shown(QStringLiteral("About...")); }));
    }
}

TEST(DialogsE2e, BoxWithoutParentCarriesTheProgramsIcon)
{
    XSession session(XSession::Tray::With);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    HourvaneWindows hv(session);
    ASSERT_TRUE(hv.Started());
    ASSERT_TRUE(WaitUntil([&] { return hv.TrayIcon().has_value(); })) << "no tray icon";
    // The window is hidden: the tray's exit question belongs to no window.
    ASSERT_EQ(hv.MainWindowState(), MainState::Hidden);
    ASSERT_TRUE(hv.OpenTrayMenu());
    hv.Keys({QStringLiteral("Up"), QStringLiteral("Return")});
    std::optional<HourvaneWindows::Window> box;
    ASSERT_TRUE(WaitUntil([&] { return (box = hv.Shown(QStringLiteral("Exit from Hourvane"))).has_value(); }))
        << hv.Describe();
    EXPECT_EQ(session.IconSizes(box->id), mainicons::AppIcon().availableSizes());
    hv.Keys({QStringLiteral("alt+n")});
    ASSERT_TRUE(WaitUntil([&] { return !hv.Shown(QStringLiteral("Exit from Hourvane")); }));
    EXPECT_EQ(hv.Process().state(), QProcess::Running);
}

// An icon theme in the user's data folder whose index is a FIFO blocked the
// exit question for good: Hourvane's own boxes read no theme of the user's.
TEST(DialogsE2e, TheExitQuestionShowsWithAThemeOfTheUsersThatBlocks)
{
    const QString strTheme = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icons/hicolor");
    ASSERT_TRUE(QDir().mkpath(strTheme));
    ASSERT_EQ(::mkfifo(QFile::encodeName(strTheme + QStringLiteral("/index.theme")).constData(), 0600), 0);
    XSession session(XSession::Tray::With);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    HourvaneWindows hv(session);
    ASSERT_TRUE(hv.Started());
    ASSERT_TRUE(WaitUntil([&] { return hv.TrayIcon().has_value(); })) << "no tray icon";
    ASSERT_TRUE(hv.OpenTrayMenu());
    hv.Keys({QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntil([&] { return hv.Shown(QStringLiteral("Exit from Hourvane")).has_value(); }))
        << hv.Describe();
    hv.Keys({QStringLiteral("alt+y")});
    EXPECT_TRUE(WaitUntil([&] { return hv.Process().state() == QProcess::NotRunning; }))
        << "Hourvane did not end";
}
