// The user's date, time and number formats. Every date and time the program
// writes or reads goes through one of these objects.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace platform {

class LocaleFormats {
public:
    // The user's formats, with two mends: a two-digit year is widened to four
    // digits and the time zone is dropped from the long time.
    static LocaleFormats FromSystem();
    // The same for any locale, with the year that one- and two-digit years fall around.
    static LocaleFormats FromLocale(const QLocale& locale, int intReferenceYear);
    // Fixed formats (Qt format letters); separators are taken from the formats.
    static LocaleFormats Fixed(const QString& strShortDate, const QString& strLongTime,
                               const QString& strThousandSep = QStringLiteral(","),
                               const QString& strDecimalSep = QStringLiteral("."),
                               int intReferenceYear = 2026);
    // The two mends on their own.
    static QString WidenYear(const QString& strDateFormat);
    static QString DropTimeZone(const QString& strTimeFormat);

    QString ShortDateFormat() const { return m_strShortDate; }
    QString LongTimeFormat() const { return m_strLongTime; }
    QString ThousandSeparator() const { return m_strThousandSep; }
    QString DecimalSeparator() const { return m_strDecimalSep; }
    QString TimeSeparator() const { return m_strTimeSep; }
    QString DateSeparator() const { return m_strDateSep; }

    QString FormatDate(const QDate& date) const;
    QString FormatTime(const QTime& time) const;
    // Date, a blank and time; the time is left out at exactly midnight.
    QString FormatDateTime(const QDateTime& dt) const;

    // Lenient readers: blanks and direction marks are ignored, day and month take
    // one or two digits (or a month name where the format writes one), a year of
    // one or two digits falls in the 100 years around the reference year, and a
    // missing year is the reference year. Between the numbers stands the
    // separator or the format's own text there, and the format's text before the
    // first and after the last number may be written. A time takes hours,
    // optional minutes and seconds, and an optional AM or PM.
    std::optional<QDate> ParseDate(const QString& strText) const;
    std::optional<QTime> ParseTime(const QString& strText) const;
    // A date, blanks, and optionally a time.
    std::optional<QDateTime> ParseDateTime(const QString& strText) const;

    // A number with thousands separators and intDecimals decimals, rounded.
    QString FormatNumber(double dblValue, int intDecimals) const;
    // A number written with the decimal separator and no thousands separators.
    std::optional<double> ParseNumber(const QString& strText) const;

private:
    LocaleFormats() = default;
    // Takes the formats apart once, for the writers, the readers and the separators.
    void DeriveLayout();
    std::optional<int> MonthFromName(const QString& strName) const;
    std::optional<QDate> ParseDateWithMonthName(const QString& strText, const QString& strOrder) const;
    std::optional<QDate> MakeDate(int y, int m, int d, bool fTwoDigitYear) const;

    QString m_strShortDate;
    QString m_strLongTime;
    QString m_strThousandSep;
    QString m_strDecimalSep;
    QString m_strTimeSep;
    QString m_strDateSep;
    // The texts before, between and after the date's fields d, M, y (in
    // m_strDateOrder's order) and the time's h, m, s, without blanks and marks.
    QString m_strDateOrder;
    QStringList m_slDateTexts;
    bool m_fMonthName = false;
    QStringList m_slTimeTexts;
    // The long time cut at its AM/PM markers, and whether each marker is lower case.
    QStringList m_slTimePieces;
    QList<bool> m_listLowerMarks;
    QString m_strAm = QStringLiteral("AM");
    QString m_strPm = QStringLiteral("PM");
    int m_intReferenceYear = 2026;
    QLocale m_locale = QLocale::c(); // for month names besides the English ones
};

} // namespace platform
