#include "platform/LocaleFormats.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Calls fn(pos, len) for every run of the letter c outside quoted literals.
template <typename Fn>
void ForEachRun(const QString& fmt, QChar c, Fn fn)
{
    bool fQuoted = false;
    for (qsizetype i = 0; i < fmt.size();) {
        if (fmt[i] == u'\'') {
            fQuoted = !fQuoted;
            ++i;
            continue;
        }
        if (!fQuoted && fmt[i] == c) {
            qsizetype j = i;
            while (j < fmt.size() && fmt[j] == c)
                ++j;
            fn(i, j - i);
            i = j;
            continue;
        }
        ++i;
    }
}

// The first character after the first run of one of the letters that is no letter.
QString SeparatorAfter(const QString& fmt, const QString& strLetters, const QString& strDefault)
{
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (strLetters.contains(fmt[i])) {
            qsizetype j = i;
            while (j < fmt.size() && fmt[j] == fmt[i])
                ++j;
            if (j < fmt.size() && !fmt[j].isLetter() && fmt[j] != u'\'' && !fmt[j].isSpace())
                return QString(fmt[j]);
            return strDefault;
        }
    }
    return strDefault;
}

// Reads an unsigned number at pos; advances pos. Nothing when no digit is there.
std::optional<int> ReadNumber(const QString& s, qsizetype& pos, int* pDigits = nullptr)
{
    qsizetype start = pos;
    long long n = 0;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        n = n * 10 + (s[pos].unicode() - u'0');
        if (n > 99999)
            return std::nullopt;
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    if (pDigits)
        *pDigits = int(pos - start);
    return int(n);
}

void SkipBlanks(const QString& s, qsizetype& pos)
{
    while (pos < s.size() && s[pos].unicode() <= 0x20)
        ++pos;
}

bool ReadText(const QString& s, qsizetype& pos, const QString& strToken)
{
    if (!strToken.isEmpty() && s.mid(pos, strToken.size()).compare(strToken, Qt::CaseInsensitive) == 0) {
        pos += strToken.size();
        return true;
    }
    return false;
}

} // namespace

QString LocaleFormats::WidenYear(const QString& strDateFormat)
{
    QString out = strDateFormat;
    QList<qsizetype> twoDigit;
    ForEachRun(strDateFormat, u'y', [&](qsizetype pos, qsizetype len) {
        if (len <= 2)
            twoDigit.prepend(pos);
    });
    // A one- or two-letter year run becomes "yyyy" (Qt would read "3/7/24" as 1924).
    for (qsizetype pos : twoDigit) {
        qsizetype len = 0;
        while (pos + len < out.size() && out[pos + len] == u'y')
            ++len;
        out.replace(pos, len, QStringLiteral("yyyy"));
    }
    return out;
}

QString LocaleFormats::DropTimeZone(const QString& strTimeFormat)
{
    QString out = strTimeFormat;
    QList<QPair<qsizetype, qsizetype>> runs;
    ForEachRun(strTimeFormat, u't', [&](qsizetype pos, qsizetype len) { runs.prepend({pos, len}); });
    for (const auto& run : runs) {
        qsizetype start = run.first;
        qsizetype end = run.first + run.second;
        // Take the blanks before the zone with it, or after it when it leads.
        qsizetype before = start;
        while (before > 0 && out[before - 1].isSpace())
            --before;
        if (before < start) {
            start = before;
        } else {
            while (end < out.size() && out[end].isSpace())
                ++end;
        }
        out.remove(start, end - start);
    }
    return out;
}

LocaleFormats LocaleFormats::FromSystem()
{
    const QLocale loc = QLocale::system();
    LocaleFormats f;
    f.m_strShortDate = WidenYear(loc.dateFormat(QLocale::ShortFormat));
    f.m_strLongTime = DropTimeZone(loc.timeFormat(QLocale::LongFormat));
    f.m_strThousandSep = loc.groupSeparator();
    f.m_strDecimalSep = loc.decimalPoint();
    if (!loc.amText().isEmpty())
        f.m_strAm = loc.amText();
    if (!loc.pmText().isEmpty())
        f.m_strPm = loc.pmText();
    f.m_intReferenceYear = QDate::currentDate().year();
    f.m_locale = loc;
    f.DeriveSeparators();
    return f;
}

LocaleFormats LocaleFormats::Fixed(const QString& strShortDate, const QString& strLongTime,
                                   const QString& strThousandSep, const QString& strDecimalSep,
                                   int intReferenceYear)
{
    LocaleFormats f;
    f.m_strShortDate = strShortDate;
    f.m_strLongTime = strLongTime;
    f.m_strThousandSep = strThousandSep;
    f.m_strDecimalSep = strDecimalSep;
    f.m_intReferenceYear = intReferenceYear;
    f.DeriveSeparators();
    return f;
}

void LocaleFormats::DeriveSeparators()
{
    m_strDateSep = SeparatorAfter(m_strShortDate, QStringLiteral("dMy"), QStringLiteral("/"));
    m_strTimeSep = SeparatorAfter(m_strLongTime, QStringLiteral("hH"), QStringLiteral(":"));
}

QString LocaleFormats::FormatDate(const QDate& date) const
{
    return QLocale::c().toString(date, m_strShortDate);
}

QString LocaleFormats::FormatTime(const QTime& time) const
{
    QString strFormat = m_strLongTime;
    // AM and PM in the user's words.
    QString out = QLocale::c().toString(time, strFormat);
    if (m_strAm != QLatin1String("AM") || m_strPm != QLatin1String("PM")) {
        bool fHasAp = false;
        ForEachRun(strFormat, u'A', [&](qsizetype, qsizetype) { fHasAp = true; });
        ForEachRun(strFormat, u'a', [&](qsizetype, qsizetype) { fHasAp = true; });
        if (fHasAp) {
            const bool fPm = time.hour() >= 12;
            out.replace(QLatin1String(fPm ? "PM" : "AM"), fPm ? m_strPm : m_strAm, Qt::CaseInsensitive);
        }
    }
    return out;
}

QString LocaleFormats::FormatDateTime(const QDateTime& dt) const
{
    const QString strDate = FormatDate(dt.date());
    const QTime t = dt.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0 && t.msec() == 0)
        return strDate;
    return strDate + u' ' + FormatTime(t);
}

std::optional<int> LocaleFormats::MonthFromName(const QString& strName) const
{
    const QString& strWord = strName;
    for (const QLocale& loc : {QLocale::c(), m_locale}) {
        for (int m = 1; m <= 12; ++m) {
            for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
                QString strMonth = loc.monthName(m, type);
                if (strMonth.endsWith(u'.'))
                    strMonth.chop(1);
                if (!strMonth.isEmpty() && strMonth.compare(strWord, Qt::CaseInsensitive) == 0)
                    return m;
            }
        }
    }
    return std::nullopt;
}

std::optional<QDate> LocaleFormats::ParseDateWithMonthName(const QString& strText, const QString& strOrder) const
{
    // Words and numbers in the format's order; whatever stands between them separates.
    QStringList tokens;
    for (qsizetype i = 0; i < strText.size();) {
        const bool fDigits = strText[i].isDigit();
        if (!fDigits && !strText[i].isLetter()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < strText.size() && (fDigits ? strText[j].isDigit() : strText[j].isLetter()))
            ++j;
        tokens << strText.mid(i, j - i);
        i = j;
    }
    if (tokens.size() < 2 || tokens.size() > 3)
        return std::nullopt;
    QString strParts = strOrder;
    if (tokens.size() == 2)
        strParts.remove(u'y');
    int d = 0, m = 0, y = m_intReferenceYear;
    bool fTwoDigitYear = false;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        bool fNumber = false;
        const int n = t.toInt(&fNumber);
        if (strParts[i] == u'M') {
            const auto month = fNumber ? std::optional<int>(n) : MonthFromName(t);
            if (!month)
                return std::nullopt;
            m = *month;
        } else if (!fNumber) {
            return std::nullopt;
        } else if (strParts[i] == u'd') {
            d = n;
        } else {
            y = n;
            fTwoDigitYear = t.size() <= 2;
        }
    }
    return MakeDate(y, m, d, fTwoDigitYear);
}

std::optional<QDate> LocaleFormats::MakeDate(int y, int m, int d, bool fTwoDigitYear) const
{
    if (fTwoDigitYear) {
        // The hundred years around the reference year.
        const int intBase = m_intReferenceYear - 50;
        const int intCentury = intBase - intBase % 100;
        y += intCentury;
        if (y < intBase)
            y += 100;
    }
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> LocaleFormats::ParseDate(const QString& strText) const
{
    // Field order from the format: the order in which d, M and y first appear.
    QString strOrder;
    for (QChar c : m_strShortDate) {
        const QChar k = c == u'd' ? u'd' : c == u'M' ? u'M' : c == u'y' ? u'y' : QChar();
        if (!k.isNull() && !strOrder.contains(k))
            strOrder += k;
    }
    if (strOrder.size() != 3)
        return std::nullopt;
    bool fMonthName = false;
    ForEachRun(m_strShortDate, u'M', [&](qsizetype, qsizetype len) { fMonthName |= len >= 3; });
    if (fMonthName)
        return ParseDateWithMonthName(strText, strOrder);

    qsizetype pos = 0;
    SkipBlanks(strText, pos);
    int vetNum[3] = {0, 0, 0};
    int vetDigits[3] = {0, 0, 0};
    int intCount = 0;
    while (intCount < 3) {
        const auto n = ReadNumber(strText, pos, &vetDigits[intCount]);
        if (!n)
            return std::nullopt;
        vetNum[intCount++] = *n;
        SkipBlanks(strText, pos);
        if (!ReadText(strText, pos, m_strDateSep))
            break;
        SkipBlanks(strText, pos);
    }
    // A trailing date separator ("7.3.2024.") is allowed.
    SkipBlanks(strText, pos);
    if (pos != strText.size() || intCount < 2)
        return std::nullopt;

    int d = 0, m = 0, y = m_intReferenceYear;
    bool fTwoDigitYear = false;
    if (intCount == 3) {
        for (int i = 0; i < 3; ++i) {
            if (strOrder[i] == u'd')
                d = vetNum[i];
            else if (strOrder[i] == u'M')
                m = vetNum[i];
            else {
                y = vetNum[i];
                fTwoDigitYear = vetDigits[i] <= 2;
            }
        }
    } else {
        // Day and month only, in their order; the year is the reference year.
        const QString strDm = QString(strOrder).remove(u'y');
        d = strDm[0] == u'd' ? vetNum[0] : vetNum[1];
        m = strDm[0] == u'M' ? vetNum[0] : vetNum[1];
    }
    return MakeDate(y, m, d, fTwoDigitYear);
}

std::optional<QTime> LocaleFormats::ParseTime(const QString& strText) const
{
    qsizetype pos = 0;
    SkipBlanks(strText, pos);
    int intAmPm = 0; // 1 AM, 2 PM
    auto readAmPm = [&]() {
        if (ReadText(strText, pos, m_strAm) || ReadText(strText, pos, QStringLiteral("AM")))
            intAmPm = 1;
        else if (ReadText(strText, pos, m_strPm) || ReadText(strText, pos, QStringLiteral("PM")))
            intAmPm = 2;
        SkipBlanks(strText, pos);
    };
    readAmPm();
    int vetPart[3] = {0, 0, 0};
    int intParts = 0;
    while (intParts < 3) {
        const auto n = ReadNumber(strText, pos);
        if (!n)
            return std::nullopt;
        vetPart[intParts++] = *n;
        if (intParts == 3 || !ReadText(strText, pos, m_strTimeSep))
            break;
    }
    // Milliseconds after the seconds are read and dropped.
    if (intParts == 3 && pos < strText.size() && strText[pos] == u'.') {
        ++pos;
        if (!ReadNumber(strText, pos))
            return std::nullopt;
    }
    SkipBlanks(strText, pos);
    if (intAmPm == 0)
        readAmPm();
    if (pos != strText.size())
        return std::nullopt;
    int h = vetPart[0];
    if (intAmPm != 0) {
        if (h < 1 || h > 12)
            return std::nullopt;
        h = h % 12 + (intAmPm == 2 ? 12 : 0);
    }
    if (h > 23 || vetPart[1] > 59 || vetPart[2] > 59)
        return std::nullopt;
    return QTime(h, vetPart[1], vetPart[2]);
}

std::optional<QDateTime> LocaleFormats::ParseDateTime(const QString& strText) const
{
    const QString strTrimmed = strText.trimmed();
    // The date is everything up to the first blank; a time may follow.
    const qsizetype blank = strTrimmed.indexOf(u' ');
    const auto date = ParseDate(blank < 0 ? strTrimmed : strTrimmed.left(blank));
    if (!date)
        return std::nullopt;
    if (blank < 0)
        return QDateTime(*date, QTime(0, 0));
    const auto time = ParseTime(strTrimmed.mid(blank + 1));
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

QString LocaleFormats::FormatNumber(double dblValue, int intDecimals) const
{
    QString strDigits = QString::number(std::fabs(dblValue), 'f', intDecimals);
    QString strFrac;
    const qsizetype dot = strDigits.indexOf(u'.');
    if (dot >= 0) {
        strFrac = strDigits.mid(dot + 1);
        strDigits.truncate(dot);
    }
    QString out;
    for (qsizetype i = 0; i < strDigits.size(); ++i) {
        if (i > 0 && (strDigits.size() - i) % 3 == 0)
            out += m_strThousandSep;
        out += strDigits[i];
    }
    if (!strFrac.isEmpty())
        out += m_strDecimalSep + strFrac;
    const QString strAll = strDigits + strFrac;
    const bool fZero = std::all_of(strAll.begin(), strAll.end(), [](QChar c) { return c == u'0'; });
    if (dblValue < 0 && !fZero)
        out.prepend(u'-');
    return out;
}

std::optional<double> LocaleFormats::ParseNumber(const QString& strText) const
{
    QString s = strText.trimmed();
    if (m_strDecimalSep != QLatin1String(".")) {
        if (s.contains(u'.'))
            return std::nullopt;
        s.replace(m_strDecimalSep, QStringLiteral("."));
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = c.toDouble(s, &ok);
    if (!ok)
        return std::nullopt;
    return d;
}

} // namespace platform
