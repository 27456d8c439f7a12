// What Hourvane and its icon reader (hv_icon_reader) say to each other over
// their socket. Requests come from Hourvane and are trusted by the reader;
// answers come from a process that decodes other programs' files and may
// have been made to say anything, so they are read against what was asked.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::iconreader {

// The reader's file name, beside Hourvane.
inline constexpr char kProgramName[] = "hv_icon_reader";

struct Request {
    enum class Kind : quint8 { Picture = 1, Theme = 2 };
    Kind kind = Kind::Picture;
    QString strTarget; // a picture's path, or the name of a theme icon
    // For a theme icon: the look-up Hourvane's own icon theme would make, and
    // the folders of loose pictures tried after it.
    QString strTheme;
    QStringList themeFolders;
    QStringList fallbackFolders;
    QStringList pixmapFolders;
    QList<int> sizes; // the sides of the images asked for, in pixels
};

// The reader's first byte, once it is up: a reader that ends before it could
// not start, which is no picture's fault.
inline constexpr char kReady = 'R';

// A request is far smaller: a few paths. One that is not cannot be sent.
inline constexpr qsizetype kMaxRequestBytes = 60 * 1024;

// The request with its length before it (4 bytes); empty when too large.
QByteArray EncodeRequest(const Request& request);
// The request from the bytes after its length; none when they are no request.
std::optional<Request> DecodeRequest(const QByteArray& body);
// The length a request's first four bytes give.
quint32 RequestLength(const char* pLength);

// The answer to a request: for each size asked, the image's width and
// height (two bytes each, 0 and 0 for none) and its pixels, ARGB32 in rows.
// Either every image or none is given.
QByteArray EncodeAnswer(const QList<QImage>& images, const QList<int>& sizes);

// Reads an answer as it comes in pieces, against the sizes asked for: an
// image larger than its size, one given where another is not, a byte past
// the answer's end, make the answer malformed.
class AnswerParser {
public:
    enum class State { Incomplete, Done, Malformed };

    explicit AnswerParser(QList<int> sizes);
    State Feed(QByteArrayView bytes);
    // The most bytes Feed may still take without the answer going malformed.
    qsizetype Room() const;
    // Once Done: the images, one a size, or none.
    const QList<QImage>& Images() const { return m_images; }

private:
    State Parse();

    QList<int> m_sizes;
    QByteArray m_bytes;
    QList<QImage> m_images;
    qsizetype m_maxBytes = 0;
    State m_state = State::Incomplete;
};

} // namespace platform::iconreader
