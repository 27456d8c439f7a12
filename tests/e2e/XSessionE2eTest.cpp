// The end-to-end harness itself: its server outlives its clients, its window
// manager comes with or without a tray and says why when it cannot start.
#include "QtPrinters.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// Whether a notification area owns the tray selection of screen 0.
bool TrayOwned(const QString& strDisplay)
{
    xcb_connection_t* pConn = xcb_connect(strDisplay.toLocal8Bit().constData(), nullptr);
    bool fOwned = false;
    if (!xcb_connection_has_error(pConn)) {
        const char szName[] = "_NET_SYSTEM_TRAY_S0";
        auto* pAtom = xcb_intern_atom_reply(pConn, xcb_intern_atom(pConn, 0, uint16_t(std::strlen(szName)), szName),
                                            nullptr);
        if (pAtom) {
            auto* pOwner =
                xcb_get_selection_owner_reply(pConn, xcb_get_selection_owner(pConn, pAtom->atom), nullptr);
            fOwned = pOwner && pOwner->owner != XCB_NONE;
            std::free(pOwner);
        }
        std::free(pAtom);
    }
    xcb_disconnect(pConn);
    return fOwned;
}

} // namespace

TEST(XSessionE2e, ServerKeepsItsStateWhenItsLastClientLeaves)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    int intExit = -1;
    session.Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("HV_MARK"),
                                          QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("HV_MARK"),
                                          QStringLiteral("kept")},
                &intExit);
    ASSERT_EQ(intExit, 0);
    // The window manager is the server's last client. A server that resets
    // when it has none left drops the root's properties, and with them the
    // connection of a client that is connecting just then.
    ASSERT_TRUE(session.RestartWindowManager(XSession::Tray::With)) << session.Error();
    EXPECT_EQ(session.Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("HV_MARK")}),
              QStringLiteral("HV_MARK(STRING) = \"kept\"\n"));
}

TEST(XSessionE2e, WindowManagerThatEndsIsReportedAtOnceWithItsOutputAndExitCode)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    // A display the window manager cannot open, as when its connection is dropped.
    session.SetEnvironmentVariable(QStringLiteral("DISPLAY"), QStringLiteral(":65000"));
    EXPECT_FALSE(session.RestartWindowManager(XSession::Tray::With));
    EXPECT_EQ(session.Error(), QStringLiteral("jwm ended before it took the screen on ") + session.Display() +
                                   QStringLiteral("; exit code 1; its output: [error: could not open display]; "
                                                  "root's check: []; Xvfb running"));
}

TEST(XSessionE2e, WindowManagerWithAndWithoutTray)
{
    XSession session(XSession::Tray::Without);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    EXPECT_FALSE(TrayOwned(session.Display()));

    ASSERT_TRUE(session.RestartWindowManager(XSession::Tray::With)) << session.Error();
    QDeadlineTimer deadline(10s);
    while (!TrayOwned(session.Display()) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(TrayOwned(session.Display()));

    ASSERT_TRUE(session.RestartWindowManager(XSession::Tray::Without)) << session.Error();
    EXPECT_FALSE(TrayOwned(session.Display()));
}
