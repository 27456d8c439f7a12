/*
 * Switches the whole application between the platform look captured on first use and Fusion with a
 * dark palette read from a resource file. One shared state, created on first call, records which
 * style is active and the key of the platform style, so that going back to the plain style
 * restores the style Qt had chosen at start.
 */
#include "StyleManager.h"

#include "untGlobalBase.h"

#include <QApplication>
#include <QFile>
#include <QMetaEnum>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>

#include <optional>

namespace {

struct StyleState {
    QString strActive = TStyleManager::kPlainStyle;
    QString strPlatformStyleKey; // the look Qt chose at start
};

StyleState& State()
{
    static StyleState state;
    return state;
}

// Reads a palette file: lines "Role=#rrggbb" or "Group:Role=#rrggbb".
std::optional<QPalette> LoadPalette(const QString& strResource)
{
    QFile file(strResource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    QPalette palette;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString strLine = in.readLine().trimmed();
        // Any line that cannot be read rejects the whole file, so a half-built palette never
        // reaches the application.
        if (strLine.isEmpty() || strLine.startsWith(u'#'))
            continue;
        const qsizetype eq = strLine.indexOf(u'=');
        if (eq < 0)
            return std::nullopt;
        QString strRole = strLine.left(eq).trimmed();
        const QColor color = QColor::fromString(strLine.mid(eq + 1).trimmed());
        int intGroup = -1;
        const qsizetype colon = strRole.indexOf(u':');
        if (colon >= 0) {
            bool ok = false;
            // Names must match the Qt enum keys exactly: "Disabled:Text=#808080" sets Text in the
            // Disabled group only, while a line without a group sets the colour in every group.
            intGroup = groups.keyToValue(strRole.left(colon).toLatin1().constData(), &ok);
            if (!ok)
                return std::nullopt;
            strRole = strRole.mid(colon + 1);
        }
        bool ok = false;
        const int intRole = roles.keyToValue(strRole.toLatin1().constData(), &ok);
        if (!ok || !color.isValid())
            return std::nullopt;
        if (intGroup < 0)
            palette.setColor(QPalette::ColorRole(intRole), color);
        else
            palette.setColor(QPalette::ColorGroup(intGroup), QPalette::ColorRole(intRole), color);
    }
    return palette;
}

} // namespace

QStringList TStyleManager::StyleNames()
{
    return {kDarkStyle, kPlainStyle};
}

QString TStyleManager::ActiveStyleName()
{
    return State().strActive;
}

bool TStyleManager::TrySetStyle(const QString& strName)
{
    StyleState& state = State();
    // Taken before the first switch changes the style; read after a switch to dark, it would give
    // Fusion.
    if (state.strPlatformStyleKey.isEmpty())
        state.strPlatformStyleKey = QApplication::style()->name();

    if (strName == kPlainStyle) {
        QApplication::setStyle(QStyleFactory::create(state.strPlatformStyleKey));
        QApplication::setPalette(QApplication::style()->standardPalette());
        state.strActive = kPlainStyle;
        return true;
    }
    if (strName == kDarkStyle) {
        const auto palette = LoadPalette(QStringLiteral(":/styles/charcoal-dark-slate.palette"));
        QStyle* pFusion = QStyleFactory::create(QStringLiteral("Fusion"));
        if (palette && pFusion) {
            QApplication::setStyle(pFusion);
            QApplication::setPalette(*palette);
            state.strActive = kDarkStyle;
            return true;
        }
        // Fusion is deleted here only when it was not handed to QApplication, which takes
        // ownership of a style it is given.
        delete pFusion;
    }
    // Unknown names end here too, and the active style stays as it was.
    if (HasGlobalBase())
        GlobalBase().EnMsgBox(QStringLiteral("Style '%1' not found").arg(strName), QString(), mb::Error);
    return false;
}
