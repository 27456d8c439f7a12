// Switching between the dark style and the platform's look.
#include "ScopedGlobal.h"

#include "StyleManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>

using testing_support::ScopedGlobal;

// A fresh global object reports "Windows" as the active style. The dark style brings Fusion and
// fixed palette colours. Switching back must restore the platform style that was in use before.
TEST(StyleManager, SwitchesBetweenTheTwoStyles)
{
    ScopedGlobal g;
    // Taken before any switch, so the style restored at the end can be compared with it.
    const QString strPlatformStyle = QApplication::style()->name();
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows"));

    ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Charcoal Dark Slate")));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Charcoal Dark Slate"));
    // Compared in lower case so the check does not depend on how the style's name is capitalised.
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#2b3035")));
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text), QColor(QStringLiteral("#7b838a")));

    ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Windows")));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows"));
    EXPECT_EQ(QApplication::style()->name(), strPlatformStyle);
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#2b3035")));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(StyleManager, UnknownStyleIsReported)
{
    ScopedGlobal g;
    // An unknown name returns false, leaves the active style as it was, and raises one box naming
    // the style.
    EXPECT_FALSE(TStyleManager::TrySetStyle(QStringLiteral("Onyx Blue")));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows"));
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText, QStringLiteral("Style 'Onyx Blue' not found"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
}
