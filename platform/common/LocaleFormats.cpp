#include "platform/LocaleFormats.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <utility>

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

// A run of format letters, or literal text with its quotes resolved.
struct FormatPart {
    QChar chLetter; // null for literal text
    QString strText;
};

// A Qt date or time format in its fields and its literal text: quoted text is
// literal, two quotes stand for one, and AP, ap, A and a are one marker each.
QList<FormatPart> SplitFormat(const QString& fmt)
{
    static const QString strLetters = QStringLiteral("dMyhHmszAat");
    QList<FormatPart> parts;
    QString strLiteral;
    auto flush = [&] {
        if (!strLiteral.isEmpty())
            parts.append({QChar(), std::exchange(strLiteral, QString())});
    };
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        if (c == u'\'') {
            if (i + 1 < fmt.size() && fmt[i + 1] == u'\'') {
                strLiteral += u'\'';
                i += 2;
                continue;
            }
            for (++i; i < fmt.size(); ++i) {
                if (fmt[i] == u'\'') {
                    if (i + 1 >= fmt.size() || fmt[i + 1] != u'\'')
                        break;
                    ++i;
                }
                strLiteral += fmt[i];
            }
            ++i;
            continue;
        }
        if (!strLetters.contains(c)) {
            strLiteral += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (c == u'A' || c == u'a') {
            if (j < fmt.size() && (fmt[j] == u'P' || fmt[j] == u'p'))
                ++j;
        } else {
            while (j < fmt.size() && fmt[j] == c)
                ++j;
        }
        flush();
        parts.append({c, fmt.mid(i, j - i)});
        i = j;
    }
    flush();
    return parts;
}

// Blanks and the invisible marks that some formats put around their
// separators (right-to-left and left-to-right marks, the Arabic letter mark).
bool IsFiller(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Format;
}

QString Visible(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (!IsFiller(c))
            out += c;
    }
    return out;
}

// The visible literal text before, between and after the fields whose letters
// are in strFields; other fields (AM/PM, zone, milliseconds, week days) count as
// nothing. pOrder receives the fields' letters in order, H as h.
QStringList TextsAround(const QList<FormatPart>& parts, const QString& strFields, QString* pOrder)
{
    QStringList texts{QString()};
    for (const FormatPart& part : parts) {
        if (part.chLetter.isNull()) {
            texts.last() += Visible(part.strText);
        } else if (strFields.contains(part.chLetter) && !(part.chLetter == u'd' && part.strText.size() > 2)) {
            *pOrder += part.chLetter == u'H' ? QChar(u'h') : part.chLetter;
            texts.append(QString());
        }
    }
    return texts;
}

// The mark between the first two fields, or strDefault where a word or nothing stands there.
QString SeparatorBetween(const QStringList& texts, const QString& strDefault)
{
    if (texts.size() > 2 && !texts[1].isEmpty() && (texts[1][0].isPunct() || texts[1][0].isSymbol()))
        return texts[1].left(1);
    return strDefault;
}

QString Quoted(const QString& strText)
{
    return u'\'' + QString(strText).replace(u'\'', QStringLiteral("''")) + u'\'';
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

void SkipFiller(const QString& s, qsizetype& pos)
{
    while (pos < s.size() && IsFiller(s[pos]))
        ++pos;
}

// Reads the visible text strText at pos, case ignored and blanks or marks
// allowed before each of its characters; pos moves only when all of it is there.
bool ReadLiteral(const QString& s, qsizetype& pos, const QString& strText)
{
    qsizetype p = pos;
    for (QChar c : strText) {
        SkipFiller(s, p);
        if (p >= s.size() || s[p].toCaseFolded() != c.toCaseFolded())
            return false;
        ++p;
    }
    pos = p;
    return true;
}

// What stands between two numbers: the format's own text there, or the
// separator; where the format has only blanks there, a blank before a digit.
bool ReadGap(const QString& s, qsizetype& pos, const QString& strText, const QString& strSep)
{
    if (!strText.isEmpty() && ReadLiteral(s, pos, strText))
        return true;
    if (!strSep.isEmpty() && ReadLiteral(s, pos, strSep))
        return true;
    if (!strText.isEmpty())
        return false;
    qsizetype p = pos;
    SkipFiller(s, p);
    if (p == pos || p >= s.size() || s[p] < u'0' || s[p] > u'9')
        return false;
    pos = p;
    return true;
}

// The text between number intRead and the next, for a format of texts.size() - 1 fields.
QString TextAfterNumber(const QStringList& texts, int intRead)
{
    return intRead < texts.size() - 1 ? texts[intRead] : QString();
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
        // Brackets that hold only the zone go with it: "(t)", "[t]".
        while (start > 0 && end < out.size() &&
               ((out[start - 1] == u'(' && out[end] == u')') || (out[start - 1] == u'[' && out[end] == u']'))) {
            --start;
            ++end;
        }
        // Take the blanks and a comma before the zone with it, or the blanks after it when it leads.
        qsizetype before = start;
        while (before > 0 && (out[before - 1].isSpace() || out[before - 1] == u','))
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
    return FromLocale(QLocale::system(), QDate::currentDate().year());
}

LocaleFormats LocaleFormats::FromLocale(const QLocale& loc, int intReferenceYear)
{
    LocaleFormats f;
    f.m_strShortDate = WidenYear(loc.dateFormat(QLocale::ShortFormat));
    f.m_strLongTime = DropTimeZone(loc.timeFormat(QLocale::LongFormat));
    f.m_strThousandSep = loc.groupSeparator();
    f.m_strDecimalSep = loc.decimalPoint();
    if (!Visible(loc.amText()).isEmpty())
        f.m_strAm = loc.amText();
    if (!Visible(loc.pmText()).isEmpty())
        f.m_strPm = loc.pmText();
    f.m_intReferenceYear = intReferenceYear;
    f.m_locale = loc;
    f.DeriveLayout();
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
    f.DeriveLayout();
    return f;
}

void LocaleFormats::DeriveLayout()
{
    const QList<FormatPart> dateParts = SplitFormat(m_strShortDate);
    m_strDateOrder.clear();
    m_slDateTexts = TextsAround(dateParts, QStringLiteral("dMy"), &m_strDateOrder);
    const bool fEachOnce = m_strDateOrder.size() == 3 && m_strDateOrder.contains(u'd') &&
                           m_strDateOrder.contains(u'M') && m_strDateOrder.contains(u'y');
    if (!fEachOnce)
        m_strDateOrder.clear();
    m_fMonthName = std::any_of(dateParts.begin(), dateParts.end(), [](const FormatPart& part) {
        return part.chLetter == u'M' && part.strText.size() >= 3;
    });
    m_strDateSep = SeparatorBetween(m_slDateTexts, QStringLiteral("/"));

    const QList<FormatPart> timeParts = SplitFormat(m_strLongTime);
    QString strTimeOrder;
    m_slTimeTexts = TextsAround(timeParts, QStringLiteral("hHms"), &strTimeOrder);
    m_strTimeSep = SeparatorBetween(m_slTimeTexts, QStringLiteral(":"));

    m_slTimePieces = QStringList{QString()};
    m_listLowerMarks.clear();
    for (const FormatPart& part : timeParts) {
        if (part.chLetter == u'A' || part.chLetter == u'a') {
            m_listLowerMarks.append(part.strText == QLatin1String("a") || part.strText == QLatin1String("ap"));
            m_slTimePieces.append(QString());
        } else {
            m_slTimePieces.last() += part.chLetter.isNull() ? Quoted(part.strText) : part.strText;
        }
    }
}

QString LocaleFormats::FormatDate(const QDate& date) const
{
    return QLocale::c().toString(date, m_strShortDate);
}

QString LocaleFormats::FormatTime(const QTime& time) const
{
    const QLocale c = QLocale::c();
    if (m_listLowerMarks.isEmpty())
        return c.toString(time, m_strLongTime);
    // Qt writes a twelve-hour clock only beside its own English AM/PM marker: each
    // piece between markers is written with a marker after it, which is cut off,
    // and the user's own words go between the pieces.
    const bool fPm = time.hour() >= 12;
    QString out;
    for (qsizetype i = 0; i < m_slTimePieces.size(); ++i) {
        if (!m_slTimePieces[i].isEmpty())
            out += c.toString(time, m_slTimePieces[i] + QStringLiteral("AP")).chopped(2);
        if (i < m_listLowerMarks.size()) {
            const QString& strHalf = fPm ? m_strPm : m_strAm;
            out += m_listLowerMarks[i] ? strHalf.toLower() : strHalf;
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
    if (m_strDateOrder.isEmpty())
        return std::nullopt;
    if (m_fMonthName)
        return ParseDateWithMonthName(strText, m_strDateOrder);

    qsizetype pos = 0;
    SkipFiller(strText, pos);
    ReadLiteral(strText, pos, m_slDateTexts.front());
    int vetNum[3] = {0, 0, 0};
    int vetDigits[3] = {0, 0, 0};
    int intCount = 0;
    while (intCount < 3) {
        SkipFiller(strText, pos);
        const auto n = ReadNumber(strText, pos, &vetDigits[intCount]);
        if (!n)
            return std::nullopt;
        vetNum[intCount++] = *n;
        if (intCount == 3 || !ReadGap(strText, pos, TextAfterNumber(m_slDateTexts, intCount), m_strDateSep))
            break;
    }
    // After the last number the format's own text ("г.") or a date separator ("7.3.2024.").
    const QString& strTrail = m_slDateTexts.back();
    if (strTrail.isEmpty() || !ReadLiteral(strText, pos, strTrail))
        ReadLiteral(strText, pos, m_strDateSep);
    SkipFiller(strText, pos);
    if (pos != strText.size() || intCount < 2)
        return std::nullopt;

    int d = 0, m = 0, y = m_intReferenceYear;
    bool fTwoDigitYear = false;
    if (intCount == 3) {
        for (int i = 0; i < 3; ++i) {
            if (m_strDateOrder[i] == u'd')
                d = vetNum[i];
            else if (m_strDateOrder[i] == u'M')
                m = vetNum[i];
            else {
                y = vetNum[i];
                fTwoDigitYear = vetDigits[i] <= 2;
            }
        }
    } else {
        // Day and month only, in their order; the year is the reference year.
        const QString strDm = QString(m_strDateOrder).remove(u'y');
        d = strDm[0] == u'd' ? vetNum[0] : vetNum[1];
        m = strDm[0] == u'M' ? vetNum[0] : vetNum[1];
    }
    return MakeDate(y, m, d, fTwoDigitYear);
}

std::optional<QTime> LocaleFormats::ParseTime(const QString& strText) const
{
    qsizetype pos = 0;
    SkipFiller(strText, pos);
    int intAmPm = 0; // 1 AM, 2 PM
    const QString strAm = Visible(m_strAm);
    const QString strPm = Visible(m_strPm);
    auto readAmPm = [&]() {
        if (intAmPm != 0)
            return;
        if ((!strAm.isEmpty() && ReadLiteral(strText, pos, strAm)) || ReadLiteral(strText, pos, QStringLiteral("AM")))
            intAmPm = 1;
        else if ((!strPm.isEmpty() && ReadLiteral(strText, pos, strPm)) ||
                 ReadLiteral(strText, pos, QStringLiteral("PM")))
            intAmPm = 2;
    };
    readAmPm();
    ReadLiteral(strText, pos, m_slTimeTexts.front());
    readAmPm();
    int vetPart[3] = {0, 0, 0};
    int intParts = 0;
    while (intParts < 3) {
        SkipFiller(strText, pos);
        const auto n = ReadNumber(strText, pos);
        if (!n)
            return std::nullopt;
        vetPart[intParts++] = *n;
        if (intParts == 3 || !ReadGap(strText, pos, TextAfterNumber(m_slTimeTexts, intParts), m_strTimeSep))
            break;
    }
    // Milliseconds after the seconds are read and dropped.
    if (intParts == 3 && pos < strText.size() && strText[pos] == u'.') {
        ++pos;
        if (!ReadNumber(strText, pos))
            return std::nullopt;
    }
    readAmPm();
    ReadLiteral(strText, pos, m_slTimeTexts.back());
    readAmPm();
    SkipFiller(strText, pos);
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
    if (const auto date = ParseDate(strTrimmed))
        return QDateTime(*date, QTime(0, 0));
    // Dates and times may hold blanks themselves: the time begins at the first
    // blank that leaves a date before it and a time after it.
    for (qsizetype i = 0; i < strTrimmed.size(); ++i) {
        if (!strTrimmed[i].isSpace())
            continue;
        const auto date = ParseDate(strTrimmed.left(i));
        if (!date)
            continue;
        if (const auto time = ParseTime(strTrimmed.mid(i + 1)))
            return QDateTime(*date, *time);
    }
    return std::nullopt;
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
