/*
 * Makes picture files for tests, some through Qt's image writers and some by hand, and searches a
 * screenshot for an image. The hand-made PNGs are built from PngChunk, which frames each chunk
 * with its length and CRC, and Zlib, which gives a bare compressed stream. GreyPng takes chunks
 * such as CompressedText's output whole and puts them before its pixel data.
 */
#include "Pictures.h"

#include <QBuffer>
#include <QList>
#include <QPair>
#include <QPoint>

#include <zlib.h>

namespace testing_support {

bool ShowsImage(const QImage& picture, const QImage& image)
{
    // The pattern keeps its alpha so opaque pixels can be picked out, while the picture drops it.
    // Only the 24 RGB bits are compared, so the image's transparent parts are ignored.
    const QImage pattern = image.convertToFormat(QImage::Format_ARGB32);
    const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
    QList<QPair<QPoint, QRgb>> opaque;
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            if (qAlpha(pattern.pixel(x, y)) == 255)
                opaque.append({QPoint(x, y), pattern.pixel(x, y) & 0xffffff});
    if (opaque.isEmpty())
        return false;
    // Tries every offset at which the whole image fits and stops at the first where every opaque
    // pixel matches; an image larger than the picture gets no try and is not found.
    for (int y = 0; y + pattern.height() <= shown.height(); ++y)
        for (int x = 0; x + pattern.width() <= shown.width(); ++x) {
            bool fAll = true;
            for (const auto& [pt, rgb] : opaque) {
                if ((shown.pixel(x + pt.x(), y + pt.y()) & 0xffffff) != rgb) {
                    fAll = false;
                    break;
                }
            }
            if (fAll)
                return true;
        }
    return false;
}

QByteArray GifOfCanvas(int intWidth, int intHeight)
{
    QByteArray gif("GIF89a");
    // Width and height are written as 16-bit little-endian values, so only their low 16 bits are
    // kept.
    const auto le16 = [&](int v) {
        gif.append(char(v & 0xff));
        gif.append(char((v >> 8) & 0xff));
    };
    le16(intWidth);
    le16(intHeight);
    gif.append("\x80\0\0", 3);             // a colour table of two colours
    gif.append("\0\0\0\xff\xff\xff", 6); // black, white
    gif.append(char(0x2c));                // the image: one pixel at the top left
    le16(0);
    le16(0);
    le16(1);
    le16(1);
    gif.append('\0');
    // Codes of 3 bits: clear, colour 0, end; then the trailer.
    gif.append("\x02\x02\x44\x01\0\x3b", 6);
    return gif;
}

QByteArray EncodedPicture(int intWidth, int intHeight, const char* pszFormat, const QColor& color)
{
    QImage image(intWidth, intHeight, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, pszFormat);
    return bytes;
}

namespace {

QByteArray BigEndian32(quint32 v)
{
    // PNG stores lengths, sizes and CRCs most significant byte first.
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    // The length counts only the data, while the CRC covers the type and the data together.
    const QByteArray typed = type + data;
    return BigEndian32(quint32(data.size())) + typed +
           BigEndian32(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

// mid(4) drops qCompress's four-byte prefix, leaving the zlib stream that IDAT and zTXt carry.
QByteArray Zlib(const QByteArray& bytes)
{
    // qCompress puts the length before zlib's stream.
    return qCompress(bytes, 9).mid(4);
}

} // namespace

QByteArray GreyPng(int intWidth, int intHeight, const QByteArray& chunks)
{
    QByteArray header = BigEndian32(quint32(intWidth)) + BigEndian32(quint32(intHeight));
    header.append("\x08\0\0\0\0", 5); // 8 bits of grey, no interlace
    // Each row: filter 0, then its pixels.
    const QByteArray pixels = (QByteArray(1, '\0') + QByteArray(intWidth, '\x80')).repeated(intHeight);
    // The raw rows take (1 + width) × height bytes, 8 for a 3×2 canvas, and compress to little
    // since every pixel is the same grey.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + chunks +
           PngChunk("IDAT", Zlib(pixels)) + PngChunk("IEND", {});
}

QByteArray CompressedText(const QByteArray& key, qsizetype intLetters)
{
    // After the key come a zero byte that ends it and a compression method of zero, then the
    // compressed run of letters.
    return PngChunk("zTXt", key + QByteArray("\0\0", 2) + Zlib(QByteArray(intLetters, 'a')));
}

QByteArray SvgEmbedding(const QByteArray& picture, int intTimes)
{
    // The picture goes in as a base64 data address, and the same image element is repeated
    // intTimes, so the file grows linearly with the count.
    const QByteArray image =
        "<image width=\"16\" height=\"16\" xlink:href=\"data:image/png;base64," + picture.toBase64() + "\"/>";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" "
           "height=\"16\">" +
           image.repeated(intTimes) + "</svg>\n";
}

QByteArray SlowSvg(int intGroups)
{
    QByteArray rules;
    QByteArray groups;
    // Group i carries class ci and rule .ci rect paints it red, so each rule matches exactly one
    // group.
    for (int i = 0; i < intGroups; ++i) {
        const QByteArray name = "c" + QByteArray::number(i);
        rules += '.' + name + " rect{fill:#ff0000}\n";
        groups += "<g class=\"" + name + "\"><rect width=\"16\" height=\"16\"/></g>";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><style>" + rules + "</style>" +
           groups + "</svg>\n";
}

QByteArray XpmThatIsXbm(int intSide)
{
    const QByteArray side = QByteArray::number(intSide);
    return "/* XPM */\n#define a_width " + side + "\n#define a_height " + side +
           "\nstatic char a_bits[] = {0x00};\n"
           "static char *a[] = {\n\"1 1 1 1\",\n\"a c #ff0000\",\n\"a\"};\n";
}

} // namespace testing_support
