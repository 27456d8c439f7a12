/*
 * Reads lines of the sectioned files. It skips comment and blank lines, finds sections and
 * parameters by exact position in lists, and extracts the n-th separated field of a line,
 * optionally with the tokens that follow. FindCharFrom works with 1-based positions where 0 means
 * not found, and Field turns them into Qt's 0-based mid. The empty-value marker becomes an empty
 * string, both in fields and in tokens. The public SplitLine overloads wrap Field in the global
 * object's Guarded, so an error yields "".
 */
#include "untVantaFile.h"

#include "untGlobalBase.h"

bool TVantaFiles::IsValidLine(const QString& strLine) const
{
    // A line is valid only when it is non-empty and its first character is not ';', a space, CR or
    // LF. A line opening with a tab therefore counts as valid.
    if (strLine.isEmpty())
        return false;
    const QChar c = strLine[0];
    return !(c == u';' || c == u' ' || c == u'\r' || c == u'\n');
}

QString TVantaFiles::GetFirstChar(const QString& strString) const
{
    return strString.left(1);
}

qint32 TVantaFiles::GetSectionIndex(const QStringList& vetSections, const QString& strSection) const
{
    // Gives -1 when the name is absent; matching is exact and case-sensitive.
    return qint32(vetSections.indexOf(strSection));
}

qint32 TVantaFiles::GetParameterIndex(const QStringList& vetParameters, const QString& strParameter) const
{
    return qint32(vetParameters.indexOf(strParameter));
}

qint32 TVantaFiles::FindCharFrom(qint32 intStart, const QString& strText, QChar chrToFind)
{
    // Returns the 1-based position of the first match at or after intStart. It returns 0 when
    // there is none or when intStart lies outside 1..size. For example "a|b" from 1 for '|' gives
    // indexOf 1, so the result is 2.
    if (intStart <= 0 || intStart > strText.size())
        return 0;
    return qint32(strText.indexOf(chrToFind, intStart - 1) + 1);
}

QString TVantaFiles::Field(const QString& strFullLine, qint32 intHalf, QChar chrSeparator, bool& fExists)
{
    // The line ends at its first NUL, as the text of a C string does.
    const qsizetype nul = strFullLine.indexOf(QChar(u'\0'));
    const QString strLine = nul < 0 ? strFullLine : strFullLine.left(nul);
    // A line with k separators has k+1 fields, and a larger intHalf sets fExists false. An intHalf
    // of 0 or below counts as existing, the loop does not run, and field 1 comes back.
    fExists = intHalf <= strLine.count(chrSeparator) + 1;
    if (!fExists)
        return QString();
    qint32 intStart = 1;
    // Trace for "a | b | c" and field 2: the first '|' sits at position 3, so intStart is 4. The
    // next '|' is at 7, and mid(3, 3) gives " b ", trimmed to "b".
    for (qint32 i = 1; i < intHalf; ++i) {
        intStart = FindCharFrom(intStart, strLine, chrSeparator) + 1;
        if (intStart == 1)
            break;
    }
    qint32 intEnd = FindCharFrom(intStart, strLine, chrSeparator);
    // With no later separator, the field runs to the end of the line.
    if (intEnd == 0)
        intEnd = qint32(strLine.size()) + 1;
    const QString strField = txt::Trim(strLine.mid(intStart - 1, intEnd - intStart));
    return strField == kEmptyValue ? QString() : strField;
}

QString TVantaFiles::SplitLine(QString strFullLine, qint32 intHalf, QChar chrSeparator)
{
    return GlobalBase().Guarded(
        [&] { return QStringLiteral("durante suddivisione della linea ") + txt::Quoted(strFullLine); },
        [] { return QString(); },
        [&] {
            bool fExists = false;
            return Field(strFullLine, intHalf, chrSeparator, fExists);
        });
}

QString TVantaFiles::SplitLine(QString strFullLine, qint32 intHalf, TDynArrStr& dynTokens, qint32 intMaxParams,
                               QChar chrSeparator)
{
    return GlobalBase().Guarded(
        [&] { return QStringLiteral("durante suddivisione della linea ") + txt::Quoted(strFullLine); },
        [] { return QString(); },
        [&] {
            bool fExists = false;
            const QString strResult = Field(strFullLine, intHalf, chrSeparator, fExists);
            if (!fExists)
                return strResult;
            // Tokens are filled only when the full line has a separator at or after 1-based
            // position strResult.size(). They are then the fields after the first separator of the
            // full line, whatever intHalf is.
            if (FindCharFrom(qint32(strResult.size()), strFullLine, chrSeparator) > 0)
                SplitRemainder(strFullLine.mid(strFullLine.indexOf(chrSeparator) + 1), chrSeparator, dynTokens);
            // The list is padded with empty strings up to intMaxParams; a longer list is not
            // shortened.
            if (dynTokens.size() < intMaxParams)
                PadTokens(intMaxParams, dynTokens);
            return strResult;
        });
}

void TVantaFiles::SplitRemainder(const QString& strText, QChar chrSeparator, TDynArrStr& dynTokens)
{
    // Anything already in dynTokens is dropped first.
    dynTokens.clear();
    QString strWork = strText;
    // A closing separator is appended when missing, so the last field is closed. Thus "x|y" and
    // "x|y|" both give x, y, and "" gives one empty token.
    if (!strWork.endsWith(chrSeparator))
        strWork += chrSeparator;
    qsizetype from = 0;
    for (qsizetype at = strWork.indexOf(chrSeparator); at >= 0; at = strWork.indexOf(chrSeparator, from)) {
        const QString strToken = strWork.mid(from, at - from);
        // Tokens keep their spaces; only the marker test trims.
        dynTokens.append(txt::Trim(strToken) == kEmptyValue ? QString() : strToken);
        from = at + 1;
    }
}

void TVantaFiles::PadTokens(qint32 intCount, TDynArrStr& dynTokens)
{
    while (dynTokens.size() < intCount)
        dynTokens.append(QString());
}
