/*
 * Turns a version description into the bytes of a VS_VERSIONINFO-style tree. NodeWriter writes
 * each node in place: it puts the header and the key, takes its value from SetBinaryValue or
 * SetTextValue, and must be closed after all of its children are appended so that its length can
 * be patched. WriteVersionBlock builds the root with the fixed file info as its value, a
 * StringFileInfo branch holding one string table, and a VarFileInfo branch holding the translation
 * pair. All numbers are little-endian, and every part starts on a 4-byte boundary counted from the
 * start of the buffer.
 */
#include "VersionBlockWriter.h"

#include <QStringList>
#include <QtEndian>

namespace verblock {
namespace {

// Writes w as two little-endian bytes, whatever the host's byte order.
void AppendWord(QByteArray& buf, quint16 w)
{
    char bytes[2];
    qToLittleEndian(w, bytes);
    buf.append(bytes, 2);
}

void AppendDWord(QByteArray& buf, quint32 d)
{
    char bytes[4];
    qToLittleEndian(d, bytes);
    buf.append(bytes, 4);
}

// Writes each UTF-16 code unit as a word and then a zero word. A character outside the basic plane
// goes out as its two surrogates.
void AppendUtf16z(QByteArray& buf, const QString& str)
{
    for (QChar c : str)
        AppendWord(buf, c.unicode());
    AppendWord(buf, 0);
}

// Alignment is measured from the start of the buffer, which is the block's start because
// WriteVersionBlock begins with an empty buffer.
void PadTo4(QByteArray& buf)
{
    while (buf.size() % 4 != 0)
        buf.append('\0');
}

// One node: length, value length, type, key, padding, value, padding, children.
// Offsets are relative to the block start, so nodes are built in place.
class NodeWriter {
public:
    // m_start keeps the offset of this node's header, and both zero words are patched through it
    // later. The data pointer is fetched again at each patch, so appending to the buffer in
    // between does no harm.
    NodeWriter(QByteArray& buf, const QString& strKey, quint16 wType)
        : m_buf(buf), m_start(buf.size())
    {
        AppendWord(m_buf, 0); // length, patched in Close
        AppendWord(m_buf, 0); // value length, patched in SetValue
        AppendWord(m_buf, wType);
        AppendUtf16z(m_buf, strKey);
        PadTo4(m_buf);
    }
    void SetBinaryValue(const QByteArray& value)
    {
        // For a binary value the length counts bytes, and a value longer than 65535 bytes would be
        // cut short by the cast.
        qToLittleEndian(quint16(value.size()), m_buf.data() + m_start + 2);
        m_buf.append(value);
        PadTo4(m_buf);
    }
    void SetTextValue(const QString& str)
    {
        // For a text value the length counts UTF-16 units including the closing zero, so
        // "Hourvane" gives 9.
        qToLittleEndian(quint16(str.size() + 1), m_buf.data() + m_start + 2);
        AppendUtf16z(m_buf, str);
        PadTo4(m_buf);
    }
    void Close()
    {
        // The length excludes the padding after the last child.
        int end = m_buf.size();
        // The length runs from the header to the end of what has been appended so far, so Close
        // must come after every child has been written.
        qToLittleEndian(quint16(end - m_start), m_buf.data() + m_start);
    }

private:
    QByteArray& m_buf;
    int m_start;
};

QByteArray FixedFileInfo(const quint16 (&v)[4])
{
    QByteArray fixed;
    AppendDWord(fixed, 0xFEEF04BD);                     // signature
    AppendDWord(fixed, 0x00010000);                     // structure version
    AppendDWord(fixed, (quint32(v[0]) << 16) | v[1]);   // file version MS
    AppendDWord(fixed, (quint32(v[2]) << 16) | v[3]);   // file version LS
    AppendDWord(fixed, (quint32(v[0]) << 16) | v[1]);   // product version MS
    AppendDWord(fixed, (quint32(v[2]) << 16) | v[3]);   // product version LS
    AppendDWord(fixed, 0x3F);                           // flags mask
    AppendDWord(fixed, 0);                              // flags
    AppendDWord(fixed, 0x00040004);                     // VOS_NT_WINDOWS32
    AppendDWord(fixed, 1);                              // VFT_APP
    AppendDWord(fixed, 0);                              // subtype
    AppendDWord(fixed, 0);                              // date MS
    AppendDWord(fixed, 0);                              // date LS
    return fixed;
}

} // namespace

QByteArray WriteVersionBlock(const VersionBlockSpec& spec)
{
    QByteArray buf;
    NodeWriter root(buf, QStringLiteral("VS_VERSION_INFO"), 0);
    root.SetBinaryValue(FixedFileInfo(spec.vetFileVersion));
    {
        NodeWriter sfi(buf, QStringLiteral("StringFileInfo"), 1);
        // The table's key is the language and then the code page, each as four hex digits, so the
        // default values give "040904b0".
        const QString strTable = QStringLiteral("%1%2")
                                     .arg(spec.wLanguage, 4, 16, QLatin1Char('0'))
                                     .arg(spec.wCodePage, 4, 16, QLatin1Char('0'));
        NodeWriter table(buf, strTable, 1);
        for (const auto& kv : spec.slStrings) {
            NodeWriter str(buf, kv.first, 1);
            str.SetTextValue(kv.second);
            str.Close();
            // The padding after a closed string aligns the next string without being counted in
            // this string's length.
            PadTo4(buf);
        }
        table.Close();
        sfi.Close();
    }
    {
        NodeWriter vfi(buf, QStringLiteral("VarFileInfo"), 1);
        NodeWriter var(buf, QStringLiteral("Translation"), 0);
        QByteArray translation;
        AppendWord(translation, spec.wLanguage);
        AppendWord(translation, spec.wCodePage);
        var.SetBinaryValue(translation);
        var.Close();
        vfi.Close();
    }
    root.Close();
    return buf;
}

// Accepts exactly four dot-separated parts, each a number from 0 to 65535, so "1.2.3" and
// "1.2.3.70000" both fail. On failure vetOut may already hold the parts parsed before the bad one.
bool ParseFourPartVersion(const QString& strVersion, quint16 (&vetOut)[4])
{
    const QStringList parts = strVersion.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint n = parts[i].toUInt(&ok);
        if (!ok || n > 0xFFFF)
            return false;
        vetOut[i] = quint16(n);
    }
    return true;
}

} // namespace verblock
