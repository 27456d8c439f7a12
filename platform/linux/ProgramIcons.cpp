// The icon of a program: the Icon= of its desktop entry, from the user's icon
// theme or a picture file. Other programs write those folders: the entries
// are read on a worker thread (capped text only), and every picture is
// decoded by the icon reader, a process of its own.
#include "platform/BackgroundWorker.h"
#include "platform/DesktopEntries.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/ProgramIcons.h"

#include "IconReader.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QCoreApplication>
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

// The user's icon theme as the toolkit would read it, with the icon themes
// of every XDG data folder; the reader reads it, never this process. Their
// loose pictures are read by the reader itself, at the drawn sizes. Without a
// desktop that names an icon theme, hicolor: every theme falls back to it.
void UseUsersIconTheme(iconreader::Request& request)
{
    request.strTheme = QIcon::themeName().isEmpty() ? QStringLiteral("hicolor") : QIcon::themeName();
    for (const QString& strFolder : DesktopEntryIndex::IconThemeFolders()) {
        if (!request.themeFolders.contains(strFolder) && QFileInfo(strFolder).isDir())
            request.themeFolders << strFolder;
    }
    // This process's own: the system's, which the user's come before.
    for (const QString& strFolder : QIcon::themeSearchPaths()) {
        if (!request.themeFolders.contains(strFolder))
            request.themeFolders << strFolder;
    }
    request.fallbackFolders = QIcon::fallbackSearchPaths();
    for (const QString& strFolder : DesktopEntryIndex::PixmapFolders())
        request.fallbackFolders.removeAll(strFolder);
}

class DesktopProgramIcons final : public IProgramIcons {
public:
    DesktopProgramIcons(QList<int> sizes, const IconReaderOptions& options)
        : m_sizes(std::move(sizes)), m_pictureReader(WithProgram(options)), m_themeReader(WithProgram(options))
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
    void OnCannotRead(std::function<void(const QString&)> fnTell) override { m_fnCannotRead = std::move(fnTell); }
    // The entries count once something asked for them: a picture asked by path needs none.
    bool Reading() const override { return (m_fIndexStarted && !m_fIndexReady) || !m_reading.isEmpty(); }

private:
    static IconReaderOptions WithProgram(IconReaderOptions options)
    {
        if (options.strProgram.isEmpty())
            options.strProgram =
                QCoreApplication::applicationDirPath() + u'/' + QLatin1String(iconreader::kProgramName);
        return options;
    }

    void StartIndex()
    {
        if (m_fIndexStarted)
            return;
        m_fIndexStarted = true;
        m_worker.Post([this](std::stop_token stop) -> BackgroundWorker::HandBack {
            std::shared_ptr<const DesktopEntryIndex> index;
            QString strError;
            try {
                index = std::make_shared<const DesktopEntryIndex>(stop);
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
            return PictureOf(strIcon);
        // Some entries name the picture's file rather than the icon.
        for (const char* pszExt : {".png", ".xpm", ".svg"}) {
            if (strIcon.endsWith(QLatin1String(pszExt), Qt::CaseInsensitive)) {
                strIcon.chop(4);
                break;
            }
        }
        return ThemeIconOf(strIcon);
    }

    std::optional<QIcon> PictureOf(const QString& strFile) override
    {
        // One icon per picture file, however it is spelt.
        const QString strPath = QFileInfo(strFile).canonicalFilePath();
        if (strPath.isEmpty())
            return QIcon();
        iconreader::Request request;
        request.strTarget = strPath;
        return Read(strPath, std::move(request));
    }

    // The look-up the user's icon theme would make, then the loose pictures
    // of the data folders; in the reader, as the theme's folders are other
    // programs' to write.
    std::optional<QIcon> ThemeIconOf(const QString& strName) override
    {
        // A theme that blocked or crashed the reader once would cost each name as much.
        if (m_fThemeFailed)
            return QIcon();
        iconreader::Request request;
        request.kind = iconreader::Request::Kind::Theme;
        request.strTarget = strName;
        UseUsersIconTheme(request);
        request.pixmapFolders = DesktopEntryIndex::PixmapFolders();
        return Read(QStringLiteral("theme:") + strName, std::move(request));
    }

    // The icon of that key once read; nothing while the reader is at it.
    // Theme look-ups have a reader of their own: a theme that blocks holds
    // back no picture named by its path.
    std::optional<QIcon> Read(const QString& strKey, iconreader::Request request)
    {
        if (const auto it = m_icons.constFind(strKey); it != m_icons.cend())
            return *it;
        if (m_reading.contains(strKey))
            return std::nullopt;
        const bool fTheme = request.kind == iconreader::Request::Kind::Theme;
        IconReader& reader = fTheme ? m_themeReader : m_pictureReader;
        // Unknown for now: a later look-up asks again.
        if (!reader.Startable())
            return std::nullopt;
        m_reading.insert(strKey);
        request.sizes = m_sizes;
        reader.Ask(request, [this, strKey, fTheme, &reader](const QList<QImage>& images, IconReader::Outcome outcome) {
            m_reading.remove(strKey);
            if (outcome == IconReader::Outcome::NotStarted) {
                // No verdict on the picture: asked again at a later look-up.
                TellCannotRead(reader.StartError());
                return;
            }
            if (fTheme && outcome == IconReader::Outcome::Failed && !m_fThemeFailed) {
                m_fThemeFailed = true;
                m_themeReader.DropQueued();
            }
            // A picture that failed is not asked for again: it keeps its null icon.
            QIcon icon;
            for (const QImage& image : images)
                icon.addPixmap(QPixmap::fromImage(image));
            m_icons.insert(strKey, icon);
            Arrived();
        });
        return std::nullopt;
    }

    void TellCannotRead(const QString& strWhy)
    {
        if (m_fToldCannotRead || !m_fnCannotRead)
            return;
        m_fToldCannotRead = true;
        m_fnCannotRead(QStringLiteral("Program icons: the icon reader could not be started (") + strWhy +
                       QStringLiteral(")"));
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
    QSet<QString> m_reading;       // asked of the reader
    std::function<void()> m_fnArrived;
    std::function<void(const QString&)> m_fnCannotRead;
    bool m_fToldCannotRead = false;
    bool m_fThemeFailed = false; // by deadline or crash: asked nothing more
    // Declared last, so they go first: nothing they hand back runs after that.
    IconReader m_pictureReader;
    IconReader m_themeReader;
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
    // Qt tells the format by its own look at the bytes, XBM before XPM: a
    // file that is both is decoded as XBM, whose canvas ours never saw.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (QImageReader::imageFormat(&buffer) != format)
        return false;
    buffer.close();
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

std::unique_ptr<IProgramIcons> CreateProgramIcons(const QList<int>& sizes, const IconReaderOptions& options)
{
    return std::make_unique<DesktopProgramIcons>(sizes, options);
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
