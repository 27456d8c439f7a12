// Reads the version block of a program file: the ten standard texts and the
// four numbers of its file version.
#pragma once

#include "platform/VersionBlock.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// Everything is read at construction, so later changes to the file are not seen by any getter.
class TVersionInfo {
public:
    explicit TVersionInfo(const QString& ThisSourceFile);

    QString GetKey(QString ThisKeyName);
    QString Key(const QString& strName) { return GetKey(strName); }

    // Indexes 0 to 9 follow the order of kStandardKeyNames in the source file.
    QString CompanyName() { return GetStandardKey(0); }
    QString FileDescription() { return GetStandardKey(1); }
    QString FileVersion() { return GetStandardKey(2); }
    QString InternalName() { return GetStandardKey(3); }
    QString Copyright() { return GetStandardKey(4); }
    QString TradeMarks() { return GetStandardKey(5); }
    QString OriginalFileName() { return GetStandardKey(6); }
    QString ProductName() { return GetStandardKey(7); }
    QString ProductVersion() { return GetStandardKey(8); }
    QString Comments() { return GetStandardKey(9); }
    // Changes the value in memory, never the file.
    void SetCompanyName(const QString& str) { SetStandardKey(0, str); }
    void SetProductName(const QString& str) { SetStandardKey(7, str); }
    void SetProductVersion(const QString& str) { SetStandardKey(8, str); }

    // Each gives "0" when splitting FileVersion() throws.
    QString MajorNumber();
    QString MinorNumber();
    QString ReleaseNumber();
    QString BuildNumber();

private:
    QString GetStandardKey(int intIndex);
    void SetStandardKey(int intIndex, const QString& strValue);
    QString VersionField(int intField);

    // Becomes true only when the block parses and has a translation.
    bool InfoAvailable = false;
    QByteArray VersionInfo;
    // Eight hex digits from the first translation, low half first; it selects which string table
    // GetKey reads.
    QString LangCharset;
    // Filled once in the constructor; only the setters change it afterwards.
    std::array<QString, 10> StandardKeys;
    // Empty when the block could not be parsed.
    std::optional<platform::VersionBlock> m_block;
};
