/*
 * Finds and reads the version block of an executable and parses it. ReadVersionBlock looks at the
 * first bytes to choose PE, where it walks the resource tree to the first RT_VERSION data entry,
 * or ELF, where it takes the section named .hv_version; both return at most 0xFFFF raw bytes.
 * VersionBlock::Parse reads those bytes as nested nodes, each with a length, a value length, a
 * type, a UTF-16 key and a value, and keeps the string tables under StringFileInfo and the words
 * under VarFileInfo's Translation. StringValue then looks up a table and a name without regard to
 * case.
 */
#include "platform/VersionBlock.h"

#include "PeImage.h"

#include <QFile>

namespace platform {
namespace {

// A version block's length is a 16-bit number; no valid block is larger.
constexpr qint64 kMaxBlock = 0xFFFF;

using pe::Le;
using pe::ReadAt;

// --- PE: the first RT_VERSION resource ---------------------------------------

// One level of the resource tree: the entry with the id, or the first entry
// when intId < 0. Returns the entry's offset field.
std::optional<quint32> ResourceEntry(QFile& file, qint64 rsrcOffset, quint32 dwDirOffset, int intId)
{
    // A resource directory has a 16-byte header with the named-entry count at 12 and the id-entry
    // count at 14, then 8-byte entries with the named ones first.
    const auto dir = ReadAt(file, rsrcOffset + dwDirOffset, 16);
    if (!dir)
        return std::nullopt;
    const int intNamed = Le<quint16>(*dir, 12);
    const int intIds = Le<quint16>(*dir, 14);
    const int intTotal = intNamed + intIds;
    const auto entries = ReadAt(file, rsrcOffset + dwDirOffset + 16, qint64(intTotal) * 8);
    if (!entries)
        return std::nullopt;
    for (int i = 0; i < intTotal; ++i) {
        const quint32 dwName = Le<quint32>(*entries, i * 8);
        const quint32 dwOffset = Le<quint32>(*entries, i * 8 + 4);
        // Ids are matched only among the id entries, since a named entry's first field holds a
        // string offset; with intId < 0 the very first entry wins, named or not.
        if (intId < 0 || (i >= intNamed && dwName == quint32(intId)))
            return dwOffset;
    }
    return std::nullopt;
}

std::optional<QByteArray> ReadPeVersionBlock(QFile& file)
{
    const auto image = pe::PeImage::Read(file);
    if (!image)
        return std::nullopt;
    const auto rsrc = image->Directory(pe::kResourceDirectory);
    if (!rsrc)
        return std::nullopt;
    // All directory and data-entry offsets below are relative to this start; only the root's 16
    // bytes are checked to lie in a section.
    const auto rsrcOffset = image->RvaToOffset(rsrc->dwRva, 16);
    if (!rsrcOffset)
        return std::nullopt;

    // type RT_VERSION (16), then the first name, then the first language
    constexpr quint32 kSubdir = 0x80000000u;
    const auto type = ResourceEntry(file, *rsrcOffset, 0, 16);
    // The high bit of an entry's offset marks a subdirectory: the type and name levels must have
    // it, and the language level must not, since it leads to a data entry.
    if (!type || !(*type & kSubdir))
        return std::nullopt;
    const auto name = ResourceEntry(file, *rsrcOffset, *type & ~kSubdir, -1);
    if (!name || !(*name & kSubdir))
        return std::nullopt;
    const auto lang = ResourceEntry(file, *rsrcOffset, *name & ~kSubdir, -1);
    if (!lang || (*lang & kSubdir))
        return std::nullopt;
    const auto dataEntry = ReadAt(file, *rsrcOffset + *lang, 16);
    if (!dataEntry)
        return std::nullopt;
    // The data entry holds an address and a size, so the data is mapped back through the sections
    // again.
    const quint32 dwDataRva = Le<quint32>(*dataEntry, 0);
    const quint32 dwDataSize = Le<quint32>(*dataEntry, 4);
    if (dwDataSize == 0 || dwDataSize > kMaxBlock)
        return std::nullopt;
    const auto dataOffset = image->RvaToOffset(dwDataRva, dwDataSize);
    if (!dataOffset)
        return std::nullopt;
    return ReadAt(file, *dataOffset, dwDataSize);
}

// --- ELF: our section .hv_version ---------------------------------------------

std::optional<QByteArray> ReadElfVersionBlock(QFile& file)
{
    const auto ident = ReadAt(file, 0, 64);
    if (!ident)
        return std::nullopt;
    // Byte 4 is 1 for 32-bit and 2 for 64-bit files; byte 5 must be 1.
    const bool f64 = (*ident)[4] == 2;
    if ((!f64 && (*ident)[4] != 1) || (*ident)[5] != 1) // little-endian only
        return std::nullopt;
    const quint64 shoff = f64 ? Le<quint64>(*ident, 0x28) : Le<quint32>(*ident, 0x20);
    const int intEntSize = Le<quint16>(*ident, f64 ? 0x3A : 0x2E);
    const int intCount = Le<quint16>(*ident, f64 ? 0x3C : 0x30);
    const int intStrIndex = Le<quint16>(*ident, f64 ? 0x3E : 0x32);
    // The minimum entry size is the standard one for each class, so the name, offset and size
    // fields read below lie inside each entry.
    if (intEntSize < (f64 ? 64 : 40) || intCount == 0 || intStrIndex >= intCount || shoff > quint64(file.size()))
        return std::nullopt;
    const auto headers = ReadAt(file, qint64(shoff), qint64(intEntSize) * intCount);
    if (!headers)
        return std::nullopt;
    // offsetOf and sizeOf read the section's file offset and size, whose field positions differ by
    // class.
    auto offsetOf = [&](int i) -> quint64 {
        const qsizetype at = qsizetype(i) * intEntSize;
        return f64 ? Le<quint64>(*headers, at + 0x18) : Le<quint32>(*headers, at + 0x10);
    };
    auto sizeOf = [&](int i) -> quint64 {
        const qsizetype at = qsizetype(i) * intEntSize;
        return f64 ? Le<quint64>(*headers, at + 0x20) : Le<quint32>(*headers, at + 0x14);
    };
    const quint64 strSize = sizeOf(intStrIndex);
    if (strSize > quint64(file.size()))
        return std::nullopt;
    const auto names = ReadAt(file, qint64(offsetOf(intStrIndex)), qint64(strSize));
    if (!names)
        return std::nullopt;
    const QByteArray wanted(".hv_version");
    for (int i = 0; i < intCount; ++i) {
        // The first field of each section header is its name's offset into the name table; an
        // offset past the table skips the section.
        const quint32 dwName = Le<quint32>(*headers, qsizetype(i) * intEntSize);
        if (dwName >= quint64(names->size()))
            continue;
        const qsizetype end = names->indexOf('\0', dwName);
        // Only the exact name up to its NUL matches.
        if (end < 0 || names->mid(dwName, end - dwName) != wanted)
            continue;
        const quint64 size = sizeOf(i);
        // The first section with the name decides: a size of 0 or above 0xFFFF ends the search
        // with nothing.
        if (size == 0 || size > quint64(kMaxBlock))
            return std::nullopt;
        return ReadAt(file, qint64(offsetOf(i)), qint64(size));
    }
    return std::nullopt;
}

// --- the block itself ---------------------------------------------------------

struct Node {
    QString strKey;
    quint16 wType = 0;
    QByteArray value;       // value bytes as stored
    qsizetype childStart = 0;
    qsizetype end = 0;      // one past the node, within the parent
};

qsizetype Align4(qsizetype n)
{
    // Rounds up to a multiple of 4: 5 gives 8, 8 stays 8.
    return (n + 3) & ~qsizetype(3);
}

std::optional<Node> ReadNode(const QByteArray& data, qsizetype at, qsizetype limit)
{
    // The length, value length and type are 16 bits each, so 6 bytes must fit before any is read.
    if (at < 0 || at + 6 > limit)
        return std::nullopt;
    const quint16 wLength = Le<quint16>(data, at);
    const quint16 wValueLength = Le<quint16>(data, at + 2);
    Node node;
    node.wType = Le<quint16>(data, at + 4);
    // The limit is the parent's end for children, so no child reaches past its parent.
    if (wLength < 6 || at + wLength > limit)
        return std::nullopt;
    node.end = at + wLength;
    qsizetype pos = at + 6;
    // The key is read as UTF-16 units up to a 0 unit, which must lie inside the node.
    while (true) {
        if (pos + 2 > node.end)
            return std::nullopt;
        const quint16 c = Le<quint16>(data, pos);
        pos += 2;
        if (c == 0)
            break;
        node.strKey += QChar(c);
    }
    pos = Align4(pos);
    // Text values count characters, binary ones bytes; some compilers write
    // bytes for text too, so a text value is read up to its end or terminator.
    const qsizetype valueBytes = node.wType == 1 ? qsizetype(wValueLength) * 2 : wValueLength;
    // Example: type 1 with value length 10 gives 20 bytes, clipped at the node's end.
    const qsizetype valueEnd = qMin(pos + valueBytes, node.end);
    if (pos < valueEnd)
        node.value = data.mid(pos, valueEnd - pos);
    // The child start uses the unclipped length, so it may lie at or past the end, and Children
    // then finds none.
    node.childStart = Align4(pos + valueBytes);
    return node;
}

// The children of a node; nothing when one of them is malformed.
std::optional<QList<Node>> Children(const QByteArray& data, const Node& parent)
{
    QList<Node> children;
    for (qsizetype at = parent.childStart; at < parent.end;) {
        const auto child = ReadNode(data, at, parent.end);
        if (!child)
            return std::nullopt;
        children.append(*child);
        // Siblings start on 4-byte boundaries; a position past the parent's end ends the loop.
        at = Align4(child->end);
    }
    return children;
}

QString TextValue(const QByteArray& value)
{
    QString str;
    // UTF-16 units are read until a 0 or the end of the value, so a value counted in bytes also
    // works; an odd last byte is ignored.
    for (qsizetype i = 0; i + 1 < value.size(); i += 2) {
        const quint16 c = Le<quint16>(value, i);
        if (c == 0)
            break;
        str += QChar(c);
    }
    return str;
}

} // namespace

std::optional<QByteArray> ReadVersionBlock(const QString& strFile)
{
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto magic = ReadAt(file, 0, 4);
    if (!magic)
        return std::nullopt;
    // "MZ" selects PE and 7F "ELF" selects ELF; other files give nothing.
    if (magic->startsWith("MZ"))
        return ReadPeVersionBlock(file);
    if (*magic == QByteArray("\x7f" "ELF", 4))
        return ReadElfVersionBlock(file);
    return std::nullopt;
}

std::optional<VersionBlock> VersionBlock::Parse(const QByteArray& raw)
{
    const auto root = ReadNode(raw, 0, raw.size());
    // The root key must match case-sensitively, while the keys below are compared without regard
    // to case.
    if (!root || root->strKey != QLatin1String("VS_VERSION_INFO"))
        return std::nullopt;
    const auto children = Children(raw, *root);
    if (!children)
        return std::nullopt;
    VersionBlock block;
    for (const Node& child : *children) {
        // Every child's children must parse, including those of children other than the two known
        // ones, or the whole block is rejected.
        const auto grandChildren = Children(raw, child);
        if (!grandChildren)
            return std::nullopt;
        if (child.strKey.compare(QLatin1String("StringFileInfo"), Qt::CaseInsensitive) == 0) {
            for (const Node& tableNode : *grandChildren) {
                const auto strings = Children(raw, tableNode);
                if (!strings)
                    return std::nullopt;
                Table table;
                table.strKey = tableNode.strKey;
                for (const Node& s : *strings)
                    table.values.append({s.strKey, TextValue(s.value)});
                block.m_tables.append(table);
            }
        } else if (child.strKey.compare(QLatin1String("VarFileInfo"), Qt::CaseInsensitive) == 0) {
            for (const Node& var : *grandChildren) {
                if (var.strKey.compare(QLatin1String("Translation"), Qt::CaseInsensitive) != 0)
                    continue;
                // The value is read as 32-bit little-endian words: 8 bytes give two, and 1 to 3
                // leftover bytes are ignored.
                for (qsizetype i = 0; i + 4 <= var.value.size(); i += 4)
                    block.m_translations.append(Le<quint32>(var.value, i));
            }
        }
    }
    return block;
}

std::optional<QString> VersionBlock::StringValue(const QString& strTable, const QString& strName) const
{
    // The first matching table and name win, so later duplicates are never returned.
    for (const Table& table : m_tables) {
        if (table.strKey.compare(strTable, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& kv : table.values) {
            if (kv.first.compare(strName, Qt::CaseInsensitive) == 0)
                return kv.second;
        }
    }
    return std::nullopt;
}

} // namespace platform
