// The version block of a program file: the VS_VERSIONINFO resource of a PE
// file, or the section .hv_version that our build puts into our ELF programs.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// The raw block of a file; nothing when the file has none or is malformed.
std::optional<QByteArray> ReadVersionBlock(const QString& strFile);

// A parsed block, queried as VerQueryValue does.
class VersionBlock {
public:
    // Nothing when the bytes are not a well-formed block.
    static std::optional<VersionBlock> Parse(const QByteArray& raw);

    // "\VarFileInfo\Translation": language in the low word, code page in the high word.
    QList<quint32> Translations() const { return m_translations; }
    // "\StringFileInfo\<table>\<name>"; nothing when the table or value is missing.
    std::optional<QString> StringValue(const QString& strTable, const QString& strName) const;

private:
    struct Table {
        QString strKey;
        QList<QPair<QString, QString>> values;
    };
    QList<quint32> m_translations;
    QList<Table> m_tables;
};

} // namespace platform
