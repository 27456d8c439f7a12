/*
 * Splits Windows command lines under the C runtime's rules. Spaces and tabs separate arguments,
 * double quotes group text, and backslashes escape only before a quote. SplitWindowsCommandLine
 * finds the program part with the caller's predicate, trying longer candidates when the first is
 * not a program, and hands the rest to SplitWindowsArguments. QuoteWindowsArgument builds one
 * argument that splits back to the original text.
 */
#include "platform/CommandLine.h"

namespace platform {
namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

qsizetype NextBlank(const QString& str, qsizetype from)
{
    while (from < str.size() && !IsBlank(str[from]))
        ++from;
    return from;
}

} // namespace

QStringList SplitWindowsArguments(const QString& strArgs)
{
    QStringList slArgs;
    const qsizetype n = strArgs.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && IsBlank(strArgs[i]))
            ++i;
        if (i >= n)
            break;
        QString strArg;
        bool fInQuotes = false;
        while (i < n) {
            qsizetype intSlashes = 0;
            while (i < n && strArgs[i] == u'\\') {
                ++intSlashes;
                ++i;
            }
            if (i < n && strArgs[i] == u'"') {
                // Before a quote, each pair of backslashes gives one backslash. An odd count also
                // makes the quote literal. For example, three backslashes then a quote give a
                // backslash and a quote; two then a quote give a backslash and toggle quoting.
                strArg += QString(intSlashes / 2, u'\\');
                if (intSlashes % 2 == 1) {
                    strArg += u'"';
                    ++i;
                } else if (fInQuotes && i + 1 < n && strArgs[i + 1] == u'"') {
                    strArg += u'"';
                    i += 2;
                } else {
                    fInQuotes = !fInQuotes;
                    ++i;
                }
                continue;
            }
            // Backslashes not followed by a quote are kept literally.
            strArg += QString(intSlashes, u'\\');
            if (i >= n || (!fInQuotes && IsBlank(strArgs[i])))
                break;
            strArg += strArgs[i++];
        }
        // An argument made only of quotes, such as "", is kept as an empty string.
        slArgs.append(strArg);
    }
    return slArgs;
}

SplitCommand SplitWindowsCommandLine(const QString& strCommandLine,
                                     const std::function<bool(const QString&)>& fnIsProgram)
{
    const QString& s = strCommandLine;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && IsBlank(s[i]))
        ++i;
    if (i >= n)
        return {};
    SplitCommand cmd;
    qsizetype intRest = n;
    if (s[i] == u'"') {
        const qsizetype start = i + 1;
        const qsizetype first = s.indexOf(u'"', start);
        if (first < 0) {
            // With no closing quote, the rest of the line is the program and there are no
            // arguments.
            cmd.strProgram = s.mid(start);
        } else {
            qsizetype close = first;
            if (!fnIsProgram(s.mid(start, first - start))) {
                // When the text up to the first quote is not a program, each later quote followed
                // by a blank or the end is tried as the closing one. If none works, close stays at
                // the first quote.
                for (qsizetype q = first; q >= 0; q = s.indexOf(u'"', q + 1)) {
                    if ((q + 1 == n || IsBlank(s[q + 1])) && fnIsProgram(s.mid(start, q - start))) {
                        close = q;
                        break;
                    }
                }
            }
            cmd.strProgram = s.mid(start, close - start);
            // What follows the closing quote up to a blank is still the
            // program's word for the C runtime, not an argument.
            qsizetype j = close + 1;
            bool fInQuotes = false;
            while (j < n && (fInQuotes || !IsBlank(s[j]))) {
                if (s[j] == u'"')
                    fInQuotes = !fInQuotes;
                ++j;
            }
            intRest = j;
        }
    } else {
        // Without a leading quote, the candidate grows one blank-separated word at a time. For
        // example "C:\Program Files\x.exe -a" tries "C:\Program", then "C:\Program Files\x.exe".
        for (qsizetype end = NextBlank(s, i);; end = NextBlank(s, end + 1)) {
            const QString strCandidate = s.mid(i, end - i);
            if (fnIsProgram(strCandidate)) {
                cmd.strProgram = strCandidate;
                intRest = end;
                break;
            }
            if (end >= n) {
                // Nothing to start: the first word is named in the failure.
                intRest = NextBlank(s, i);
                cmd.strProgram = s.mid(i, intRest - i);
                break;
            }
        }
    }
    cmd.slArgs = SplitWindowsArguments(s.mid(intRest));
    return cmd;
}

QString QuoteWindowsArgument(const QString& strArg)
{
    // The argument is always wrapped in quotes, so an empty argument becomes "" and still counts
    // as one argument.
    QString strQuoted(1, u'"');
    qsizetype intSlashes = 0;
    for (const QChar c : strArg) {
        if (c == u'\\') {
            ++intSlashes;
            continue;
        }
        if (c == u'"')
            strQuoted += QString(intSlashes * 2 + 1, u'\\');
        else
            strQuoted += QString(intSlashes, u'\\');
        strQuoted += c;
        intSlashes = 0;
    }
    strQuoted += QString(intSlashes * 2, u'\\');
    strQuoted += u'"';
    return strQuoted;
}

} // namespace platform
