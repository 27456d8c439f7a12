// Text, number and date helpers of the global object.
#include "untGlobalBase.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#include <QtNumeric>

#include <limits>

namespace txt {

// Strips every code unit up to 0x20 (space and control characters) from both ends, but not other
// Unicode blanks. For example, "\t ab \n" becomes "ab", and an all-blank string becomes empty.
QString Trim(const QString& str)
{
    qsizetype first = 0;
    qsizetype last = str.size();
    while (first < last && str[first].unicode() <= 0x20)
        ++first;
    while (last > first && str[last - 1].unicode() <= 0x20)
        --last;
    return str.mid(first, last - first);
}

// Only a to z are shifted by 32; every other character, such as "é", is left unchanged.
QString AsciiUpper(const QString& str)
{
    QString out = str;
    for (QChar& c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}

QString AsciiLower(const QString& str)
{
    QString out = str;
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

// Inner quotes are not escaped.
QString Quoted(const QString& str)
{
    return u'"' + str + u'"';
}

} // namespace txt

namespace {

// Upper case character by character, so positions stay where they were.
QString LocaleUpper(const QString& str)
{
    QString out = str;
    for (QChar& c : out)
        c = c.toUpper();
    return out;
}

// Replaces every strOld (case ignored) left to right; inserted text is not searched again.
QString ReplaceIgnoringCase(const QString& strText, const QString& strOld, const QString& strNew)
{
    // An empty strOld would match at every position without advancing, so the text is returned as
    // it is.
    if (strOld.isEmpty())
        return strText;
    const QString strUpText = LocaleUpper(strText);
    const QString strUpOld = LocaleUpper(strOld);
    QString out;
    qsizetype from = 0;
    // Matches are found in the upper-cased copies but the slices are copied from the original, so
    // unmatched text keeps its case. This works because LocaleUpper keeps the length: replacing
    // "x" with "-" in "aXbxc" gives "a-b-c".
    for (qsizetype at = strUpText.indexOf(strUpOld, 0); at >= 0; at = strUpText.indexOf(strUpOld, from)) {
        out += QStringView(strText).mid(from, at - from);
        out += strNew;
        from = at + strOld.size();
    }
    out += QStringView(strText).mid(from);
    return out;
}

} // namespace

// intHalf is a 1-based field number. For "a;b;c" with ';', field 2 is "b" and field 4 is empty. An
// intHalf of 1 or less yields the first field, because the loop below does not run.
QString TGlobalBase::SplitLine(QString strFullLine, qint32 intHalf, QChar chrSeparator, bool fTrimResult)
{
    return Guarded([&] { return m_texts.strSplittingLine + txt::Quoted(strFullLine); }, [] { return QString(); },
                   [&] {
                       const qsizetype n = strFullLine.count(chrSeparator);
                       if (n + 1 < intHalf)
                           return QString();
                       qsizetype start = 0;
                       // Each pass moves start just past the next separator. The count check above
                       // guarantees enough separators, so indexOf never returns -1 here.
                       for (qint32 i = 1; i < intHalf; ++i)
                           start = strFullLine.indexOf(chrSeparator, start) + 1;
                       qsizetype end = strFullLine.indexOf(chrSeparator, start);
                       if (end < 0)
                           end = strFullLine.size();
                       const QString strField = strFullLine.mid(start, end - start);
                       return fTrimResult ? txt::Trim(strField) : strField;
                   });
}

// Returns the same field as the other overload and also fills dynTokens with every field,
// untrimmed whatever fTrimResult says. An out-of-range intHalf returns before the clear, so
// dynTokens keeps its old contents.
QString TGlobalBase::SplitLine(QString strFullLine, qint32 intHalf, TDynArrStr& dynTokens, QChar chrSeparator,
                               bool fTrimResult)
{
    return Guarded([&] { return m_texts.strSplittingLine + txt::Quoted(strFullLine); }, [] { return QString(); },
                   [&] {
                       if (strFullLine.count(chrSeparator) + 1 < intHalf)
                           return QString();
                       const QString strField = SplitLine(strFullLine, intHalf, chrSeparator, fTrimResult);
                       dynTokens.clear();
                       // A line ending with the separator gives no empty last token.
                       qsizetype from = 0;
                       for (qsizetype at = strFullLine.indexOf(chrSeparator); at >= 0;
                            at = strFullLine.indexOf(chrSeparator, from)) {
                           dynTokens.append(strFullLine.mid(from, at - from));
                           from = at + 1;
                       }
                       // For example, "a;;b" gives "a", "" and "b", "a;b;" gives "a" and "b", and
                       // an empty line gives one empty token.
                       if (from < strFullLine.size() || strFullLine.isEmpty())
                           dynTokens.append(strFullLine.mid(from));
                       return strField;
                   });
}

// The result is a 1-based position, and 0 when there is no match. An intStart of 0 counts as 1.
// For 'b' in "abcb" from 3, indexOf searches from index 2, finds 3 and returns 4. A start past the
// end returns 0.
qint32 TGlobalBase::CharPosInStr(QChar chrToFind, QString strFullStr, quint32 intStart)
{
    return Guarded([&] { return m_texts.strSearchingChar + txt::Quoted(strFullStr); }, [] { return 0; },
                   [&] {
                       const quint32 start = intStart == 0 ? 1 : intStart;
                       if (strFullStr.isEmpty() || start > quint32(strFullStr.size()))
                           return 0;
                       return qint32(strFullStr.indexOf(chrToFind, start - 1) + 1);
                   });
}

qint32 TGlobalBase::StrPosInStr(QString strToFind, QString strFullStr, qint32 intStart)
{
    return Guarded([&] { return m_texts.strSearchingSubstr + txt::Quoted(strFullStr); }, [] { return 0; },
                   [&] {
                       if (strToFind.isEmpty() || strFullStr.isEmpty())
                           return 0;
                       // Case is ignored for ASCII letters only. intStart is used directly as a
                       // zero-based offset, with negatives clamped to 0. A miss gives -1 + 1 = 0,
                       // and a match gives a 1-based position.
                       const qsizetype at =
                           txt::AsciiUpper(strFullStr).indexOf(txt::AsciiUpper(strToFind), qMax(intStart, 0));
                       return qint32(at + 1);
                   });
}

// Case-sensitive count. intCount is declared outside the work so that the second lambda returns
// the count reached so far.
qint32 TGlobalBase::GetNumSubstrs(QString strFullStr, QString strToFind)
{
    qint32 intCount = 0;
    return Guarded(
        [&] {
            return m_texts.strCountingSubstr + txt::Quoted(strToFind) + m_texts.strCountingSubstrIn +
                   txt::Quoted(strFullStr);
        },
        [&] { return intCount; },
        [&] {
            if (strToFind.isEmpty() || strFullStr.isEmpty())
                return 0;
            // Occurrences do not overlap: "aa" is once in "aaa".
            for (qsizetype at = strFullStr.indexOf(strToFind); at >= 0;
                 at = strFullStr.indexOf(strToFind, at + strToFind.size()))
                ++intCount;
            return intCount;
        });
}

// Only the first code unit changes, and only if it is an ASCII letter.
QString TGlobalBase::FrstCaseUp(QString strString)
{
    return Guarded([&] { return m_texts.strFirstUp; }, [&] { return strString; },
                   [&] {
                       if (strString.isEmpty())
                           return strString;
                       return txt::AsciiUpper(strString.left(1)) + strString.mid(1);
                   });
}

QString TGlobalBase::ProperCase(QString strString)
{
    const QString strTrimmed = txt::Trim(strString);
    return Guarded([&] { return m_texts.strProperCase + txt::Quoted(strTrimmed); }, [&] { return strTrimmed; },
                   [&] {
                       if (strTrimmed.isEmpty())
                           return QString();
                       // Splitting on single spaces keeps the empty words between repeated spaces,
                       // so the spacing survives. For example, "hELLO  wORLD" becomes "Hello
                       // World". Trimming each word only strips tabs and other blanks at word
                       // edges.
                       QStringList words = strTrimmed.split(u' ');
                       for (QString& word : words) {
                           word = txt::Trim(word);
                           word = txt::AsciiUpper(word.left(1)) + txt::AsciiLower(word.mid(1));
                       }
                       return words.join(u' ');
                   });
}

// Only CRLF pairs are removed; a lone CR or LF stays. The removal works on a copy, so strText
// remains unchanged for the fallback.
QString TGlobalBase::FormatNoReturns(QString strText)
{
    return Guarded([&] { return m_texts.strNoReturns + txt::Quoted(strText); }, [&] { return strText; },
                   [&] { return QString(strText).remove(QStringLiteral("\r\n")); });
}

QString TGlobalBase::FormatNoString(QString strText, QString strNotAllowed)
{
    return Guarded([&] { return m_texts.strNoString + txt::Quoted(strText); }, [&] { return strText; },
                   [&] { return ReplaceIgnoringCase(strText, strNotAllowed, QString()); });
}

QString TGlobalBase::ReplaceString(QString strText, QString strOld, QString strNew)
{
    return Guarded([&] { return m_texts.strReplacing + txt::Quoted(strText); }, [&] { return strText; },
                   [&] { return ReplaceIgnoringCase(strText, strOld, strNew); });
}

// Each backslash becomes the whole of strNewPtrn, which may be several characters or empty.
QString TGlobalBase::ReplaceBackSlashes(QString strSource, QString strNewPtrn)
{
    return Guarded([&] { return m_texts.strBackSlashes + strSource; }, [] { return QString(); },
                   [&] { return QString(strSource).replace(u'\\', strNewPtrn); });
}

QString TGlobalBase::RemoveFinalBackSlashes(QString strPath)
{
    return Guarded([&] { return m_texts.strFinalBackSlashes + strPath; }, [&] { return strPath; },
                   [&] {
                       // Strips every trailing separator, so a path of only separators becomes
                       // empty.
                       while (strPath.endsWith(platform::kPathSep))
                           strPath.chop(1);
                       return strPath;
                   });
}

void TGlobalBase::SplitPathTokens(QString strFullPath, TDynArrStr& dynTokens)
{
    Guarded([&] { return m_texts.strSplittingEntry + txt::Quoted(strFullPath); }, [] {},
            [&] {
                dynTokens.clear();
                QString strWork = strFullPath;
                if (!strWork.endsWith(platform::kPathSep))
                    strWork += platform::kPathSep;
                // Every prefix that ends before a separator is a token; on Linux
                // there are no drives, so a leading "/" gives the empty token of the root.
                for (qsizetype i = 0; i < strWork.size(); ++i) {
                    if (strWork[i] == platform::kPathSep)
                        dynTokens.append(strWork.left(i));
                }
            });
}

qint32 TGlobalBase::GetPercent(qint64 i64Max, qint64 i64Actual)
{
    return Guarded(
        [&] { return m_texts.strPercent + QString::number(i64Actual) + u'/' + QString::number(i64Max) + u')'; },
        [] { return 0; },
        [&] {
            if (i64Max == 0)
                return 0;
            // The 128-bit product cannot overflow for any qint64 inputs. Division truncates toward
            // zero, so (3, 1) gives 33, and the casts keep the low 32 bits. A maximum of 0 gives
            // 0.
            const __int128 q = (__int128(100) * i64Actual) / i64Max;
            return qint32(quint32(quint64(q)));
        });
}

QString TGlobalBase::GetBestSizeUnit(double reaBytes, bool fShowKBOnly)
{
    double dblValue = reaBytes;
    try {
        QString strUnit = QStringLiteral(" bytes");
        // The limits are strictly above 1024, so 1024 stays in bytes and 1536 becomes 1.5 KB. With
        // fShowKBOnly set, the value is divided exactly once, so 512 shows as 0.5 KB. GB is the
        // largest unit used.
        if (dblValue > 1024 || fShowKBOnly) {
            dblValue /= 1024;
            strUnit = QStringLiteral(" KB");
            if (!fShowKBOnly) {
                if (dblValue > 1024) {
                    dblValue /= 1024;
                    strUnit = QStringLiteral(" MB");
                }
                if (dblValue > 1024) {
                    dblValue /= 1024;
                    strUnit = QStringLiteral(" GB");
                }
            }
        }
        return Formats().FormatNumber(dblValue, 2) + strUnit;
    } catch (const std::exception&) {
        // dblValue lives outside the try, so this shows the value as far as it was divided,
        // without a unit.
        return QString::number(dblValue, 'g', 15);
    }
}

QString TGlobalBase::FmtIntNumber(qint32 intNumber)
{
    // Formatted with no decimals; the fallback is the plain number.
    return Guarded([&] { return m_texts.strFormattingNumber + txt::Quoted(QString::number(intNumber)); },
                   [&] { return QString::number(intNumber); },
                   [&] { return Formats().FormatNumber(intNumber, 0); });
}

QString TGlobalBase::FmtCurrencyNumber(double curNumber)
{
    // The fallback text uses up to 15 significant digits.
    return Guarded([&] { return m_texts.strFormattingNumber + txt::Quoted(QString::number(curNumber, 'g', 15)); },
                   [&] { return QString::number(curNumber, 'g', 15); },
                   [&] { return Formats().FormatNumber(curNumber, 2); });
}

double TGlobalBase::FmtStrCurrToCurr(QString strFmtdCurr)
{
    return Guarded([&] { return m_texts.strConvertingNumber + txt::Quoted(strFmtdCurr); }, [] { return -1.0; },
                   [&] {
                       // Thousand separators are removed first, so a locale-formatted amount can
                       // be parsed. A parse failure is thrown inside the Guarded work, whose
                       // second lambda gives -1.0.
                       QString strPlain = strFmtdCurr;
                       const QString strThousands = Formats().ThousandSeparator();
                       if (!strThousands.isEmpty())
                           strPlain.remove(strThousands);
                       const auto value = Formats().ParseNumber(strPlain);
                       if (!value)
                           throw platform::Error(QStringLiteral("'%1' is not a valid floating point value").arg(strPlain));
                       return *value;
                   });
}

qint64 TGlobalBase::ConvMBToB(qint64 i64Bytes)
{
    // Beyond the range of bytes the result stays at its end instead of overflowing.
    qint64 i64Result = 0;
    // 1048576 is 1024 × 1024. For example, 2^43 MB would be 2^63 bytes, which overflows, so the
    // result is the qint64 maximum.
    if (qMulOverflow(i64Bytes, qint64(1048576), &i64Result))
        return i64Bytes < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return i64Result;
}

qint32 TGlobalBase::InvertDateToInt(QString strDate)
{
    return Guarded([&] { return m_texts.strInvertingDate + txt::Quoted(strDate); }, [] { return -1; },
                   [&] {
                       const auto date = Formats().ParseDate(strDate);
                       if (!date)
                           throw platform::Error(QStringLiteral("'%1' is not a valid date").arg(strDate));
                       // Builds yyyymmdd so that dates compare as integers; for example, 5 March
                       // 2024 gives 20240305.
                       return date->year() * 10000 + date->month() * 100 + date->day();
                   });
}

QString TGlobalBase::FmtStrTimeToStr(QString strTime)
{
    return Guarded([&] { return m_texts.strFormattingTime + txt::Quoted(strTime); }, [] { return QString(); },
                   [&] {
                       const auto time = Formats().ParseTime(strTime);
                       if (!time)
                           throw platform::Error(QStringLiteral("'%1' is not a valid time").arg(strTime));
                       // Hours and minutes are zero-padded with no separator, and seconds are
                       // dropped; for example, 9:05 gives "0905".
                       return QStringLiteral("%1%2").arg(time->hour(), 2, 10, QLatin1Char('0'))
                           .arg(time->minute(), 2, 10, QLatin1Char('0'));
                   });
}

QString TGlobalBase::FmtTime(QTime timTime)
{
    return Guarded([&] { return m_texts.strFmtTime; }, [] { return QStringLiteral("00:00"); },
                   [&] {
                       // Both parts are padded to two digits around the locale's separator; for
                       // example, "09:05" with ':'.
                       return QStringLiteral("%1").arg(timTime.hour(), 2, 10, QLatin1Char('0')) +
                              Formats().TimeSeparator() +
                              QStringLiteral("%1").arg(timTime.minute(), 2, 10, QLatin1Char('0'));
                   });
}

QString TGlobalBase::StrTimeToStr(QString strTime)
{
    // The marker becomes a zero time, which later gives "0000".
    if (strTime == QLatin1String("<|!|>"))
        strTime = QStringLiteral("00") + Formats().TimeSeparator() + QStringLiteral("00");
    return Guarded([&] { return m_texts.strStrTimeToStr; }, [&] { return strTime; },
                   [&] { return strTime.left(2) + strTime.right(2); });
}

QString TGlobalBase::BoolToYesNo(bool fBoolVar, bool fUppFstCase, bool fUppAllCase)
{
    QString strResult;
    // strResult is declared outside the work so that the second lambda returns whatever text was
    // reached.
    return Guarded([&] { return m_texts.strBoolToYesNo; }, [&] { return strResult; },
                   [&] {
                       strResult = fBoolVar ? m_texts.strYes : m_texts.strNo;
                       // fUppFstCase wins over fUppAllCase. The all-caps form uses
                       // QString::toUpper, which is not limited to ASCII.
                       if (fUppFstCase)
                           strResult = FrstCaseUp(strResult);
                       else if (fUppAllCase)
                           strResult = strResult.toUpper();
                       return strResult;
                   });
}

bool TGlobalBase::YesNoToBool(QString strAnswer)
{
    return Guarded([&] { return m_texts.strYesNoToBool; }, [] { return false; },
                   [&] { return FrstCaseUp(strAnswer) == FrstCaseUp(m_texts.strYes); });
}

void TGlobalBase::AddStringToArr(TDynArrStr& dynArr, QString strToAdd)
{
    // Duplicates are appended like any other value.
    Guarded([&] { return m_texts.strUpdatingArray; }, [] {}, [&] { dynArr.append(strToAdd); });
}

void TGlobalBase::AddIntToArr(TDynArrInt& dynArr, qint32 intToAdd)
{
    Guarded([&] { return m_texts.strUpdatingArray; }, [] {}, [&] { dynArr.append(intToAdd); });
}

quint32 TGlobalBase::StartTiming()
{
    return Clock().TickCountMs();
}

quint32 TGlobalBase::StopTiming(quint32 crdStartMSecs)
{
    // Unsigned subtraction is modulo 2^32, so a counter that wrapped still gives the elapsed time.
    // For example, a start of 4294967000 and a current tick of 200 give 496.
    return Clock().TickCountMs() - crdStartMSecs;
}
