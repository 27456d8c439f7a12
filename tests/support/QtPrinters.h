// Lets GoogleTest print Qt's text types, colours and sizes in failure messages.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

// Quotes the text and writes it as UTF-8 through toStdString; PrintTo for QString and for each
// QStringList item goes through it.
inline std::ostream& operator<<(std::ostream& os, const QString& str)
{
    return os << '"' << str.toStdString() << '"';
}

inline void PrintTo(const QString& str, std::ostream* os)
{
    *os << str;
}

// Bytes outside unreserved characters and the listed punctuation appear as %XX, including quotes
// and percent signs, so control and non-ASCII bytes stay readable.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toPercentEncoding(" !#$&'()*+,-./:;<=>?@[]^_`{|}~").toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << list[i];
    *os << ']';
}

inline void PrintTo(const QColor& color, std::ostream* os)
{
    *os << color.name(QColor::HexArgb).toStdString();
}

inline void PrintTo(const QSize& size, std::ostream* os)
{
    *os << size.width() << 'x' << size.height();
}
