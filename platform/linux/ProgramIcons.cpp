// The icon of a program: the Icon= of its desktop entry, from the user's icon
// theme or a picture file. The entries and the pictures are read on a worker
// thread: other programs write those folders, and reading them can be slow.
#include "platform/BackgroundWorker.h"
#include "platform/DesktopEntries.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/ProgramIcons.h"

#include "RegularFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QXmlStreamReader>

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
        m_worker.Post([this]() -> BackgroundWorker::HandBack {
            std::shared_ptr<const DesktopEntryIndex> index;
            QString strError;
            try {
                index = std::make_shared<const DesktopEntryIndex>();
            } catch (const std::exception& e) {
                strError = QStringLiteral("reading the desktop entries: ") + QString::fromLocal8Bit(e.what());
            }
            // Handed over whole: this thread never touches it again.
            return [this, index = std::move(index), strError] {
                m_index = index;
                m_fIndexReady = true;
                m_strIndexError = strError;
                Arrived();
            };
        });
    }

    std::optional<QIcon> IconFromEntry(QString strIcon)
    {
        if (IsAbsolutePath(strIcon))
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
        // The job owns what it reads with: this object may go while it runs.
        m_worker.Post([this, strPath, sizes = m_sizes]() -> BackgroundWorker::HandBack {
            QList<QImage> images;
            try {
                images = ReadIconPicture(strPath, sizes);
            } catch (const std::exception&) {
                // A picture that cannot be read shows no icon.
            }
            return [this, strPath, images] {
                // Pixmaps are made on this thread only.
                QIcon icon;
                for (const QImage& image : images)
                    icon.addPixmap(QPixmap::fromImage(image));
                m_icons.insert(strPath, icon);
                m_reading.remove(strPath);
                Arrived();
            };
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
    // Declared last, so it goes first: nothing it hands back runs after that,
    // and it does not wait for a picture it is still reading.
    BackgroundWorker m_worker;
};

// The formats of desktop icons, by their bytes: PNG, XPM and SVG; empty for
// anything else. Others can cost minutes (a progressive JPEG) or decode far
// more than their header says (an ICO holding a large PNG). A compressed SVG
// is refused too: nothing bounds what it unpacks to.
QByteArray IconFormat(QByteArrayView bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("/* XPM */"))
        return "xpm";
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return bytes.trimmed().startsWith('<') ? QByteArray("svg") : QByteArray();
}

bool WithinCanvas(const QSize& size)
{
    return size.isValid() && size.width() <= kMaxIconCanvas && size.height() <= kMaxIconCanvas;
}

// A reader of that format alone, whatever another would make of the bytes.
void ReadAs(QImageReader& reader, QBuffer& buffer, const QByteArray& format)
{
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}

// Whether a picture that a drawing embeds is a desktop icon's, within the
// canvas. Qt decodes the bytes after the last "base64," of a "data" address
// as whatever they are, and reads any other address as a file's path.
bool EmbedsIconPicture(QStringView href)
{
    if (!href.startsWith(u"data"))
        return false;
    const qsizetype at = href.lastIndexOf(u"base64,");
    if (at < 0)
        return true; // Qt decodes nothing then
    QByteArray bytes = QByteArray::fromBase64(href.sliced(at + 7).toLatin1());
    const QByteArray format = IconFormat(bytes);
    if (format != "png" && format != "xpm")
        return false;
    QBuffer buffer(&bytes);
    QImageReader reader;
    ReadAs(reader, buffer, format);
    return WithinCanvas(reader.size());
}

// Whether a drawing reads nothing but its own bytes. Qt's SVG reader opens
// the files that an <image> or a style sheet names (a FIFO would block it for
// good) and decodes an embedded picture in any format.
bool SelfContained(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::ProcessingInstruction &&
            xml.processingInstructionTarget() == QLatin1String("xml-stylesheet"))
            return false;
        if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("image"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (attribute.name() == QLatin1String("href") && !EmbedsIconPicture(attribute.value()))
                return false;
        }
    }
    return !xml.hasError();
}

// What Qt may allocate for one picture, in megabytes: a canvas of
// kMaxIconCanvas pixels a side at four bytes a pixel. It holds where a
// header's size says too little: a PNG of 16 bits a channel takes eight
// bytes a pixel, and a drawing's own pictures are decoded inside Qt.
constexpr int kMaxIconAllocationMB = int(qint64(kMaxIconCanvas) * kMaxIconCanvas * 4 >> 20);

// Process-wide in Qt: set once, before the first picture is read.
void LimitPictureAllocations()
{
    static const bool fLimited = [] {
        QImageReader::setAllocationLimit(kMaxIconAllocationMB);
        return true;
    }();
    Q_UNUSED(fLimited);
}

QList<QImage> DecodeIconPicture(QByteArray bytes, const QList<int>& sizes)
{
    const QByteArray format = IconFormat(bytes);
    if (format.isEmpty() || (format == "svg" && !SelfContained(bytes)))
        return {};
    QBuffer buffer(&bytes);
    QImageReader reader;
    ReadAs(reader, buffer, format);
    const QSize size = reader.size();
    if (!WithinCanvas(size))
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

} // namespace

std::unique_ptr<IProgramIcons> CreateProgramIcons(const QList<int>& sizes)
{
    LimitPictureAllocations();
    return std::make_unique<DesktopProgramIcons>(sizes);
}

QList<QImage> ReadIconPicture(QIODevice& device, const QList<int>& sizes)
{
    if (sizes.isEmpty())
        return {};
    LimitPictureAllocations();
    // Its bytes once, and no more of them than the cap allows: a file can
    // grow while it is read.
    QByteArray bytes;
    while (bytes.size() <= kMaxIconFileBytes) {
        const QByteArray piece = device.read(std::min<qint64>(qint64(1) << 16, kMaxIconFileBytes + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    return bytes.size() > kMaxIconFileBytes ? QList<QImage>() : DecodeIconPicture(std::move(bytes), sizes);
}

QList<QImage> ReadIconPicture(const QString& strFile, const QList<int>& sizes)
{
    QFile file;
    if (sizes.isEmpty() || !OpenRegularFile(file, strFile) || file.size() > kMaxIconFileBytes)
        return {};
    return ReadIconPicture(file, sizes);
}

} // namespace platform
