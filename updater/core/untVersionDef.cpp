#include "untVersionDef.h"

#include "untCommandFile.h"
#include "untLocalVersion.h"
#include "untTextLines.h"

#include "platform/TextEncoding.h"
#include "untVersionCompare.h"

#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace vu {

namespace {

// Field n (from 1) of a MODULE line, trimmed: the value after the line's
// first "=" split at "|"; empty when the line has fewer fields.
QStringView ModuleLineField(QStringView line, int n)
{
    const qsizetype eq = line.indexOf(u'=');
    QStringView value = eq < 0 ? QStringView() : line.mid(eq + 1);
    for (int i = 1;; ++i) {
        const qsizetype bar = value.indexOf(u'|');
        if (i == n)
            return TrimView(bar < 0 ? value : value.left(bar));
        if (bar < 0)
            return QStringView();
        value = value.mid(bar + 1);
    }
}

std::u16string_view NameKey(QStringView name) { return {name.utf16(), std::size_t(name.size())}; }

// The message field of a key, for a const or a changeable set of messages.
template <typename Messages> auto* MessageField(Messages& messages, QStringView strKey)
{
    if (strKey == kKeyUsrMsgOnNoUpdateAvailable)
        return &messages.strUsrMsgOnNoUpdateAvailable;
    if (strKey == kKeyUsrMsgOnUpdateAvailable)
        return &messages.strUsrMsgOnUpdateAvailable;
    if (strKey == kKeyUsrMsgBeforeDownloading)
        return &messages.strUsrMsgBeforeDownloading;
    if (strKey == kKeyUsrMsgAfterUpdating)
        return &messages.strUsrMsgAfterUpdating;
    if (strKey == kKeyUsrMsgOnClosingUpdateAvailable)
        return &messages.strUsrMsgOnClosingUpdateAvailable;
    if (strKey == kKeyUsrMsgOnClosingNoUpdateAvailable)
        return &messages.strUsrMsgOnClosingNoUpdateAvailable;
    return decltype(&messages.strUsrMsgAfterUpdating)(nullptr);
}

} // namespace

QString* TUserMessages::Field(QStringView strKey) { return MessageField(*this, strKey); }

QString TUserMessages::ByKey(QStringView strKey) const
{
    const QString* pField = MessageField(*this, strKey);
    return pField ? *pField : QString();
}

TVersionDefinitions::TVersionDefinitions(const QStringList& slLines) : m_slLines(slLines)
{
    m_modules.reserve(std::size_t(m_slLines.size()));
    for (qsizetype i = 0; i < m_slLines.size(); ++i) {
        const QString& strLine = m_slLines.at(i);
        // The value is everything after the first "=", so an "=" inside a
        // field or a message is kept; the last line of a name or key wins.
        if (strLine.startsWith(kKeyDefModule)) {
            m_modules.insert_or_assign(NameKey(ModuleLineField(strLine, 1)), i);
            continue; // a key that begins with MODULE is no message key
        }
        const qsizetype eq = strLine.indexOf(u'=');
        if (QString* pField = m_messages.Field(TrimView(QStringView(strLine).left(eq < 0 ? strLine.size() : eq))))
            *pField = eq < 0 ? QString() : Trim(strLine.mid(eq + 1));
    }
}

QStringView TVersionDefinitions::ModuleLine(const QString& strModuleName) const
{
    const auto it = m_modules.find(NameKey(strModuleName));
    return it == m_modules.end() ? QStringView() : QStringView(m_slLines[it->second]);
}

QString TVersionDefinitions::GetDefModuleField(const QString& strModuleName, int intField) const
{
    const QStringView field = ModuleLineField(ModuleLine(strModuleName), intField);
    return field.isEmpty() ? kVersionUnknown : field.toString();
}

TDefModule TVersionDefinitions::GetDefModule(const QString& strModuleName) const
{
    const QStringView line = ModuleLine(strModuleName);
    const QStringView version = ModuleLineField(line, 2);
    const QStringView date = ModuleLineField(line, 3);
    return {version.isEmpty() ? kVersionUnknown : version.toString(),
            date.isEmpty() ? kVersionUnknown : date.toString()};
}

TVersionDefRead ReadVersionDefinitions(const QString& strPath)
{
    TVersionDefRead read;
    // A folder, FIFO or device of that name is no definition file, and is never opened.
    read.fFound = IsRegularFile(strPath);
    if (!read.fFound)
        return read;
    try {
        QFile file(strPath);
        read.i64Size = QFileInfo(file).size();
        if (!file.open(QIODevice::ReadOnly)) {
            read.fError = true;
            read.strErrDescr = file.errorString();
            return read;
        }
        // One byte more than allowed tells a file too large, also one that grows meanwhile.
        const QByteArray bytes = file.read(kMaxVersionDefBytes + 1);
        if (file.error() != QFileDevice::NoError) {
            read.fError = true;
            read.strErrDescr = file.errorString();
            return read;
        }
        if (bytes.size() > kMaxVersionDefBytes) {
            read.fError = true;
            read.strErrDescr = QStringLiteral("File più grande di %1 byte").arg(kMaxVersionDefBytes);
            return read;
        }
        read.defs = TVersionDefinitions(platform::SplitTextLines(DecodeListText(bytes)));
    } catch (const std::exception& e) {
        read.defs = TVersionDefinitions();
        read.fError = true;
        read.strErrDescr = QString::fromLocal8Bit(e.what());
    }
    return read;
}

QString DefinitionFilePath(const QString& strDownloadFolder, const QString& strDefFileUrl)
{
    return strDownloadFolder + platform::kPathSep + ExtractUrlFileName(strDefFileUrl);
}

} // namespace vu
