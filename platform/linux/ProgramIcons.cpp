// The icon of a program: the Icon= of its desktop entry, from the user's icon theme.
#include "platform/DesktopEntries.h"
#include "platform/ProgramIcons.h"

#include <QFileInfo>

#include <optional>

namespace platform {
namespace {

// Lets the theme look-up search the folders of the XDG data folders too,
// whatever the toolkit's platform found at start. Without a desktop that
// names an icon theme, hicolor: every theme falls back to it.
void UseXdgIconFolders()
{
    const auto withFolders = [](QStringList paths, const QStringList& folders) {
        for (const QString& strFolder : folders) {
            if (!paths.contains(strFolder) && QFileInfo(strFolder).isDir())
                paths << strFolder;
        }
        return paths;
    };
    const QStringList themes = withFolders(QIcon::themeSearchPaths(), DesktopEntryIndex::IconThemeFolders());
    if (themes != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(themes);
    const QStringList pixmaps = withFolders(QIcon::fallbackSearchPaths(), DesktopEntryIndex::PixmapFolders());
    if (pixmaps != QIcon::fallbackSearchPaths())
        QIcon::setFallbackSearchPaths(pixmaps);
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
}

QIcon IconFromEntry(QString strIcon)
{
    if (QFileInfo(strIcon).isAbsolute())
        return QFileInfo(strIcon).isFile() ? QIcon(strIcon) : QIcon();
    // Some entries name the picture's file rather than the icon.
    for (const char* pszExt : {".png", ".xpm", ".svg"}) {
        if (strIcon.endsWith(QLatin1String(pszExt), Qt::CaseInsensitive)) {
            strIcon.chop(4);
            break;
        }
    }
    return QIcon::fromTheme(strIcon);
}

class DesktopProgramIcons final : public IProgramIcons {
public:
    QIcon IconOf(const QString& strProgram) override
    {
        if (!m_index) {
            m_index.emplace();
            UseXdgIconFolders();
        }
        const QString strIcon = m_index->IconName(strProgram);
        return strIcon.isEmpty() ? QIcon() : IconFromEntry(strIcon);
    }

private:
    std::optional<DesktopEntryIndex> m_index;
};

} // namespace

std::unique_ptr<IProgramIcons> CreateProgramIcons()
{
    return std::make_unique<DesktopProgramIcons>();
}

} // namespace platform
