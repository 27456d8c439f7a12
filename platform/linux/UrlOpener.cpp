// Hands addresses and files to the desktop's default programs.
#include "platform/Services.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace platform {

// The address as the desktop receives it. Addresses keep their own
// percent-encoding (a mail body's line breaks and escaped "&" stay escaped);
// a path, which may hold "#" or "?", is a file and never parsed as an address.
QUrl UrlToOpen(const QString& strAddress)
{
    if (strAddress.startsWith(u'/'))
        return QUrl::fromLocalFile(strAddress);
    const QUrl url = QUrl::fromEncoded(strAddress.toUtf8(), QUrl::TolerantMode);
    if (!url.scheme().isEmpty())
        return url;
    if (QFileInfo::exists(strAddress))
        return QUrl::fromLocalFile(QFileInfo(strAddress).absoluteFilePath());
    // "www.example.com" opens in the browser, as the Windows shell does.
    return QUrl::fromUserInput(strAddress);
}

namespace {

class DesktopUrlOpener final : public IUrlOpener {
public:
    bool Open(const QString& strUrl) override { return QDesktopServices::openUrl(UrlToOpen(strUrl)); }
};

} // namespace

std::unique_ptr<IUrlOpener> CreateUrlOpener()
{
    return std::make_unique<DesktopUrlOpener>();
}

} // namespace platform
