/*
 * Reads a file's version block once, in the constructor, and keeps the raw bytes, the parsed block
 * and a LangCharset string built from its first translation. The ten standard texts are copied
 * into StandardKeys at that time, so their getters and setters work on memory only, while GetKey
 * queries the parsed block again for any name. Each public read turns an exception into "N/A" or
 * "0".
 */
#include "untAppVersion.h"

#include "untGlobalBase.h"

namespace {
const char* const kStandardKeyNames[10] = {
    "CompanyName",      "FileDescription", "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};
} // namespace

TVersionInfo::TVersionInfo(const QString& ThisSourceFile)
{
    TGlobalBase& g = GlobalBase();
    g.Guarded([&] { return g.Texts().strCreatingObject + QStringLiteral("TVersionInfo"); }, [] {},
              [&] {
                  // When no block can be read, InfoAvailable stays false and every standard key
                  // stays an empty string.
                  const auto raw = platform::ReadVersionBlock(ThisSourceFile);
                  if (!raw)
                      return;
                  VersionInfo = *raw;
                  m_block = platform::VersionBlock::Parse(VersionInfo);
                  if (!m_block || m_block->Translations().isEmpty())
                      return;
                  const quint32 dwFirst = m_block->Translations().first();
                  // Low 16 bits first, each as four lowercase hex digits: a first translation of
                  // 0x04B00409 gives "040904b0".
                  LangCharset = QStringLiteral("%1%2")
                                    .arg(dwFirst & 0xFFFF, 4, 16, QLatin1Char('0'))
                                    .arg(dwFirst >> 16, 4, 16, QLatin1Char('0'));
                  // Set before the loop, because GetKey answers "N/A" while this is false.
                  InfoAvailable = true;
                  for (int i = 0; i < 10; ++i)
                      StandardKeys[i] = GetKey(QString::fromLatin1(kStandardKeyNames[i]));
              });
}

QString TVersionInfo::GetKey(QString ThisKeyName)
{
    try {
        if (!InfoAvailable || !m_block)
            return QStringLiteral("N/A");
        // A name the block lacks gives an empty string, not "N/A".
        return m_block->StringValue(LangCharset, ThisKeyName).value_or(QString());
    } catch (const std::exception&) {
        return QStringLiteral("N/A");
    }
}

QString TVersionInfo::GetStandardKey(int intIndex)
{
    TGlobalBase& g = GlobalBase();
    // at() throws for an index outside 0 to 9, which Guarded reports and turns into "N/A".
    return g.Guarded([&] { return g.Texts().strSearchingVersion; }, [] { return QStringLiteral("N/A"); },
                     [&] { return StandardKeys.at(size_t(intIndex)); });
}

void TVersionInfo::SetStandardKey(int intIndex, const QString& strValue)
{
    TGlobalBase& g = GlobalBase();
    // An index outside 0 to 9 is reported and nothing is stored.
    g.Guarded([&] { return g.Texts().strSearchingVersion; }, [] {},
              [&] { StandardKeys.at(size_t(intIndex)) = strValue; });
}

QString TVersionInfo::VersionField(int intField)
{
    TGlobalBase& g = GlobalBase();
    // SplitLine picks field intField of FileVersion() split at dots and trimmed; any exception
    // gives "0".
    return g.Guarded([&] { return g.Texts().strSearchingVersion; }, [] { return QStringLiteral("0"); },
                     [&] { return g.SplitLine(FileVersion(), intField, u'.', true); });
}

QString TVersionInfo::MajorNumber() { return VersionField(1); }
QString TVersionInfo::MinorNumber() { return VersionField(2); }
QString TVersionInfo::ReleaseNumber() { return VersionField(3); }

QString TVersionInfo::BuildNumber()
{
    TGlobalBase& g = GlobalBase();
    return g.Guarded([&] { return g.Texts().strSearchingVersion; }, [] { return QStringLiteral("0"); },
                     [&] {
                         const QString strVersion = FileVersion();
                         return strVersion.mid(strVersion.lastIndexOf(u'.') + 1);
                     });
}
