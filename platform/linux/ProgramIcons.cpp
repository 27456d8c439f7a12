// The icon of a program: the Icon= of its desktop entry, from the user's icon
// theme or a picture file. The entries and the pictures are read on a worker
// thread: other programs write those folders, and reading them can be slow.
#include "platform/DesktopEntries.h"
#include "platform/Error.h"
#include "platform/ProgramIcons.h"

#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <utility>

namespace platform {
namespace {

// Lets the theme look-up search the icon themes of the XDG data folders too,
// whatever the toolkit's platform found at start; their loose pictures are
// read here, at the drawn sizes, so the toolkit does not look there. Without
// a desktop that names an icon theme, hicolor: every theme falls back to it.
void UseXdgIconFolders()
{
    QStringList themes = QIcon::themeSearchPaths();
    for (const QString& strFolder : DesktopEntryIndex::IconThemeFolders()) {
        if (!themes.contains(strFolder) && QFileInfo(strFolder).isDir())
            themes << strFolder;
    }
    if (themes != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(themes);
    QStringList fallback = QIcon::fallbackSearchPaths();
    for (const QString& strFolder : DesktopEntryIndex::PixmapFolders())
        fallback.removeAll(strFolder);
    if (fallback != QIcon::fallbackSearchPaths())
        QIcon::setFallbackSearchPaths(fallback);
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
}

// The first loose picture of that name in the data folders' pixmaps/.
QString LoosePicture(const QString& strName)
{
    for (const QString& strFolder : DesktopEntryIndex::PixmapFolders()) {
        for (const char* pszExt : {".png", ".xpm", ".svg"}) {
            const QString strFile = strFolder + u'/' + strName + QLatin1String(pszExt);
            if (QFileInfo::exists(strFile))
                return strFile;
        }
    }
    return {};
}

class DesktopProgramIcons final : public IProgramIcons {
public:
    explicit DesktopProgramIcons(QList<int> sizes)
        : m_sizes(std::move(sizes))
    {
        m_pool.setMaxThreadCount(1);
    }

    std::optional<QIcon> IconOf(const QString& strProgram) override
    {
        if (!m_fIndexReady) {
            StartIndex();
            return std::nullopt;
        }
        // A failed build is reported once; the index counts as built all the same.
        if (!m_strIndexError.isEmpty())
            throw Error(std::exchange(m_strIndexError, QString()));
        const QString strIcon = m_index ? m_index->IconName(strProgram) : QString();
        return strIcon.isEmpty() ? QIcon() : IconFromEntry(strIcon);
    }

    void OnIconsArrived(std::function<void()> fnArrived) override { m_fnArrived = std::move(fnArrived); }
    bool Reading() const override { return !m_fIndexReady || !m_reading.isEmpty(); }

private:
    void StartIndex()
    {
        if (m_fIndexStarted)
            return;
        m_fIndexStarted = true;
        UseXdgIconFolders();
        m_pool.start([this] {
            std::shared_ptr<const DesktopEntryIndex> index;
            QString strError;
            try {
                index = std::make_shared<const DesktopEntryIndex>();
            } catch (const std::exception& e) {
                strError = QStringLiteral("reading the desktop entries: ") + QString::fromLocal8Bit(e.what());
            }
            // Handed over whole: this thread never touches it again.
            QMetaObject::invokeMethod(
                &m_receiver,
                [this, index = std::move(index), strError] {
                    m_index = index;
                    m_fIndexReady = true;
                    m_strIndexError = strError;
                    Arrived();
                },
                Qt::QueuedConnection);
        });
    }

    std::optional<QIcon> IconFromEntry(QString strIcon)
    {
        if (QDir::isAbsolutePath(strIcon))
            return Picture(strIcon);
        // Some entries name the picture's file rather than the icon.
        for (const char* pszExt : {".png", ".xpm", ".svg"}) {
            if (strIcon.endsWith(QLatin1String(pszExt), Qt::CaseInsensitive)) {
                strIcon.chop(4);
                break;
            }
        }
        const QString strKey = QStringLiteral("theme:") + strIcon;
        if (const auto it = m_icons.constFind(strKey); it != m_icons.cend())
            return *it;
        // The theme's engine reads its pictures at the theme's own sizes.
        if (QIcon::hasThemeIcon(strIcon))
            return *m_icons.insert(strKey, QIcon::fromTheme(strIcon));
        const QString strLoose = LoosePicture(strIcon);
        return strLoose.isEmpty() ? QIcon() : Picture(strLoose);
    }

    // One icon per picture file, however entries spell its path.
    std::optional<QIcon> Picture(const QString& strFile)
    {
        const QString strPath = QFileInfo(strFile).canonicalFilePath();
        if (strPath.isEmpty())
            return QIcon();
        if (const auto it = m_icons.constFind(strPath); it != m_icons.cend())
            return *it;
        if (m_reading.contains(strPath))
            return std::nullopt;
        m_reading.insert(strPath);
        m_pool.start([this, strPath, sizes = m_sizes] {
            QList<QImage> images;
            try {
                images = ReadIconPicture(strPath, sizes);
            } catch (const std::exception&) {
                // A picture that cannot be read shows no icon.
            }
            QMetaObject::invokeMethod(
                &m_receiver,
                [this, strPath, images] {
                    // Pixmaps are made on this thread only.
                    QIcon icon;
                    for (const QImage& image : images)
                        icon.addPixmap(QPixmap::fromImage(image));
                    m_icons.insert(strPath, icon);
                    m_reading.remove(strPath);
                    Arrived();
                },
                Qt::QueuedConnection);
        });
        return std::nullopt;
    }

    void Arrived()
    {
        if (m_fnArrived)
            m_fnArrived();
    }

    const QList<int> m_sizes;
    bool m_fIndexStarted = false;
    bool m_fIndexReady = false;
    std::shared_ptr<const DesktopEntryIndex> m_index; // none when its build failed
    QString m_strIndexError;
    QHash<QString, QIcon> m_icons; // by theme name or canonical picture path
    QSet<QString> m_reading;       // pictures on the worker
    std::function<void()> m_fnArrived;
    // Hand-backs are queued to this object, and die with it.
    QObject m_receiver;
    // Declared last, so ended first: its destruction waits for the worker.
    QThreadPool m_pool;
};

// The canvas a GIF's header gives: the reader tells only its first frame's
// size, yet decodes the whole canvas.
QSize GifCanvas(const QByteArray& head)
{
    if (!head.startsWith("GIF8") || head.size() < 10)
        return {};
    const auto le16 = [&](int at) { return int(quint8(head[at])) | int(quint8(head[at + 1])) << 8; };
    return {le16(6), le16(8)};
}

bool WithinCanvas(const QSize& size)
{
    return size.width() <= kMaxIconCanvas && size.height() <= kMaxIconCanvas;
}

} // namespace

std::unique_ptr<IProgramIcons> CreateProgramIcons(const QList<int>& sizes)
{
    return std::make_unique<DesktopProgramIcons>(sizes);
}

QList<QImage> ReadIconPicture(const QString& strFile, const QList<int>& sizes)
{
    QFile file;
    if (sizes.isEmpty() || !OpenRegularFile(file, strFile) || file.size() > kMaxIconFileBytes)
        return {};
    const QSize canvas = GifCanvas(file.peek(10));
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid() || !WithinCanvas(size) || !WithinCanvas(canvas))
        return {};
    // Read once at the largest size, then made smaller for the others.
    const int largest = *std::max_element(sizes.cbegin(), sizes.cend());
    reader.setScaledSize(size.scaled(largest, largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QList<QImage> images;
    for (const int side : sizes) {
        images << (side == largest ? image
                                   : image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return images;
}

} // namespace platform
