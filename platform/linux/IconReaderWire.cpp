/*
 * Frames a request as a little-endian 32-bit length followed by QDataStream fields, and writes or
 * checks an answer as one width-and-height header per asked size, each followed by that image's
 * ARGB32 rows. The asking side encodes with EncodeRequest. The reader takes the length through
 * RequestLength, decodes the body with DecodeRequest and replies with EncodeAnswer. AnswerParser
 * collects the answer's bytes across Feed calls, caps them at the most the asked sizes allow, and
 * reparses from the start until the answer is done or malformed.
 */
#include "IconReaderWire.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace platform::iconreader {
namespace {

constexpr qsizetype kImageHeaderBytes = 4;

qsizetype ImageBytes(int width, int height)
{
    // Widened to qsizetype before multiplying, so a 65535 by 65535 image (about 17 GB) cannot
    // overflow int.
    return qsizetype(width) * height * 4;
}

} // namespace

QByteArray EncodeRequest(const Request& request)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << quint8(request.kind) << request.strTarget << request.strTheme << request.themeFolders
        << request.fallbackFolders << request.pixmapFolders << request.sizes;
    // An oversized body gives an empty result, which SendNext answers as read with no images,
    // sending nothing.
    if (body.size() > kMaxRequestBytes)
        return {};
    QByteArray framed(4, '\0');
    qToLittleEndian(quint32(body.size()), framed.data());
    return framed + body;
}

quint32 RequestLength(const char* pLength)
{
    return qFromLittleEndian<quint32>(pLength);
}

std::optional<Request> DecodeRequest(const QByteArray& body)
{
    QDataStream in(body);
    Request request;
    quint8 kind = 0;
    in >> kind >> request.strTarget >> request.strTheme >> request.themeFolders >> request.fallbackFolders >>
        request.pixmapFolders >> request.sizes;
    const bool fKnownKind = kind == quint8(Request::Kind::Picture) || kind == quint8(Request::Kind::Theme);
    if (in.status() != QDataStream::Ok || !fKnownKind)
        return std::nullopt;
    request.kind = Request::Kind(kind);
    return request;
}

QByteArray EncodeAnswer(const QList<QImage>& images, const QList<int>& sizes)
{
    // When the image count differs from the sizes, every slot becomes a null image, written as 0
    // by 0, so the answer means no images at all.
    const bool fAll = images.size() == sizes.size();
    QByteArray answer;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QImage image = fAll ? images[i].convertToFormat(QImage::Format_ARGB32) : QImage();
        char header[kImageHeaderBytes];
        qToLittleEndian(quint16(image.width()), header);
        qToLittleEndian(quint16(image.height()), header + 2);
        answer.append(header, kImageHeaderBytes);
        for (int y = 0; y < image.height(); ++y)
            answer.append(reinterpret_cast<const char*>(image.constScanLine(y)), ImageBytes(image.width(), 1));
    }
    return answer;
}

AnswerParser::AnswerParser(QList<int> sizes)
    : m_sizes(std::move(sizes))
{
    // The cap on the whole answer: for sizes 16 and 32 it is 4+1024 plus 4+4096, so 5128 bytes.
    for (const int side : m_sizes)
        m_maxBytes += kImageHeaderBytes + ImageBytes(side, side);
}

qsizetype AnswerParser::Room() const
{
    return m_state == State::Incomplete ? m_maxBytes - m_bytes.size() : 0;
}

AnswerParser::State AnswerParser::Feed(QByteArrayView bytes)
{
    // A parser already Done or Malformed takes no more bytes, so anything past the answer's end
    // marks it malformed.
    if (m_state != State::Incomplete)
        return m_state = State::Malformed;
    if (bytes.size() > Room())
        return m_state = State::Malformed;
    m_bytes.append(bytes);
    return m_state = Parse();
}

// The whole answer from the start each time: it is a few kilobytes.
AnswerParser::State AnswerParser::Parse()
{
    QList<QImage> images;
    qsizetype at = 0;
    bool fAnyNone = false;
    for (const int side : m_sizes) {
        if (m_bytes.size() - at < kImageHeaderBytes)
            return State::Incomplete;
        const int width = qFromLittleEndian<quint16>(m_bytes.constData() + at);
        const int height = qFromLittleEndian<quint16>(m_bytes.constData() + at + 2);
        at += kImageHeaderBytes;
        // 0 by 0 is the marker for no image, and no pixel bytes follow it.
        if (width == 0 && height == 0) {
            fAnyNone = true;
            continue;
        }
        if (width < 1 || height < 1 || width > side || height > side)
            return State::Malformed;
        const qsizetype bytes = ImageBytes(width, height);
        if (m_bytes.size() - at < bytes)
            return State::Incomplete;
        QImage image(width, height, QImage::Format_ARGB32);
        if (image.isNull())
            return State::Malformed;
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), m_bytes.constData() + at + ImageBytes(width, y), ImageBytes(width, 1));
        at += bytes;
        images << image;
    }
    // Trailing bytes, or images mixed with none markers, are rejected; an answer made only of none
    // markers gives an empty list.
    if (at != m_bytes.size() || (fAnyNone && !images.isEmpty()))
        return State::Malformed;
    m_images = images;
    m_bytes.clear();
    return State::Done;
}

} // namespace platform::iconreader
