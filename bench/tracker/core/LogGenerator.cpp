/*
 * Builds a synthetic application log from a seed, so the same options always give the same bytes.
 * MakePrograms invents a set of programs, each with a file, a folder, a title and 32 recurring
 * captions. WriteLog then spreads the requested lines over consecutive days, picks programs with
 * Zipf weights and durations from a skewed draw, and writes fields joined by kSep in chunks of
 * about 4 MiB, optionally re-encoded as UTF-16LE. SharedLogFile::Get writes one temporary file per
 * distinct option set and hands the same file back on every later call, while TypicalLine builds a
 * single line as a string.
 */
#include "LogGenerator.h"

#include <QFile>
#include <QIODevice>
#include <QStringEncoder>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace benchgen {
namespace {

// The separator AppendLine places between the seven fields of each line; field text is not escaped
// against it.
const QByteArray kSep = QByteArrayLiteral("\xC2\xA4");
// Lock and unlock lines carry these as their caption, with empty file and folder fields.
const QByteArray kLockText = QByteArrayLiteral("User log-off or session locked [monitoring deactivated]");
const QByteArray kUnlockText = QByteArrayLiteral("User log-on or session unlocked [monitoring restored]");

// splitmix64: the standard distributions differ between libraries, this does not.
class Rng {
public:
    // The whole generator state is this one word, so two Rng objects with the same seed yield the
    // same sequence.
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 Next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Between is inclusive at both ends: Between(2, 3) is 2 + Below(2), so 2 or 3.
    quint64 Below(quint64 n) { return Next() % n; }
    qint64 Between(qint64 lo, qint64 hi) { return lo + qint64(Below(quint64(hi - lo + 1))); }
    // Keeps the top 53 bits and scales them by 2^-53, giving a value in [0, 1) that never reaches
    // 1.
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    quint64 m_state;
};

const std::array<const char*, 48> kWords = {
    "Report",  "budget",  "draft",   "meeting", "notes",    "Inbox",   "project", "summary", "invoice", "review",
    "design",  "plan",    "release", "issue",   "pull",     "request", "chapter", "table",   "photos",  "holiday",
    "server",  "logs",    "build",   "results", "Quarterly", "sales",  "update",  "new",     "final",   "v2",
    "agenda",  "Monday",  "roadmap", "backup",  "settings", "profile", "search",  "music",   "player",  "Terminal",
    "main.cpp", "index.html", "README.md", "2023", "2024", "Q3", "(1)", "copy"};
// Captions of real desktops carry accents, dashes, other scripts.
const std::array<const char*, 16> kWideWords = {
    "Übersicht", "café",   "Réunion", "naïve", "Straße", "résumé", "Ärger",  "façade",
    "—",         "Привет", "отчёт",   "日本語",  "文档",     "Ελλάδα", "señal",  "Zürich"};
const std::array<const char*, 24> kSyllables = {"kal", "vo",  "brin", "tex", "zu", "ma", "lor", "pix",
                                                "qua", "dri", "nel",  "sol", "ar", "fen", "gra", "mo",
                                                "tri", "vex", "ly",   "por", "ki", "do",  "sta", "ble"};
const std::array<const char*, 10> kKinds = {"Editor",  "Browser", "Viewer", "Player", "Studio",
                                            "Manager", "Client",  "Office", "Terminal", "Mail"};

struct Program {
    QByteArray file;
    QByteArray folder;
    QString strTitle;
    // Lines reuse one of these four times in five; the fifth line gets a freshly made caption.
    std::vector<QByteArray> captions; // the ones that keep coming back
};

QString Capitalized(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// A caption of about length chars: words, then " - " and the program's title.
QString MakeCaption(Rng& rng, const QString& strTitle, int length)
{
    const QString strTail = QStringLiteral(" - ") + strTitle;
    // Keeps at least 6 characters of words even when the title alone exceeds length. With the
    // title Kalvotex Editor the tail is 18 characters, so a length of 40 leaves room for 22.
    const qsizetype room = std::max<qsizetype>(length - strTail.size(), 6);
    QString strText;
    while (strText.size() < room) {
        if (!strText.isEmpty())
            strText += u' ';
        // About one word in 24 comes from kWideWords, so some captions carry non-ASCII text.
        strText += QString::fromUtf8(rng.Below(24) == 0 ? kWideWords[rng.Below(kWideWords.size())]
                                                        : kWords[rng.Below(kWords.size())]);
    }
    // The cut can fall mid-word or just after a space, and trimmed() then drops that trailing
    // space.
    strText.truncate(room);
    return strText.trimmed() + strTail;
}

// Since Unit() stays below 1, results run from 20 to 89; the square root of a uniform draw pushes
// most of them toward the top.
int CaptionLength(Rng& rng)
{
    // 20 to 90 characters, more long ones than short ones.
    return 20 + int(70.0 * std::sqrt(rng.Unit()));
}

std::vector<Program> MakePrograms(Rng& rng, int count)
{
    // A count below 1 still yields one program, so the later lookups into programs always find an
    // entry.
    std::vector<Program> programs(size_t(std::max(count, 1)));
    for (size_t k = 0; k < programs.size(); ++k) {
        Program& p = programs[k];
        QString strName;
        const int intSyllables = int(rng.Between(2, 3));
        for (int s = 0; s < intSyllables; ++s)
            strName += QString::fromLatin1(kSyllables[rng.Below(kSyllables.size())]);
        // Two programs in five get a file like prog007.exe, with k padded to three digits; the
        // rest get name-k.
        if (rng.Below(5) < 2)
            p.file = QStringLiteral("prog%1.exe").arg(k, 3, 10, QChar(u'0')).toUtf8();
        else
            p.file = (strName + u'-' + QString::number(k)).toUtf8();
        p.folder = rng.Below(2) == 0 ? QByteArrayLiteral("/usr/bin")
                                     : QStringLiteral("/opt/vendor%1/bin").arg(k % 100, 2, 10, QChar(u'0')).toUtf8();
        // A capitalized generated name plus a kind, for example Kalvotex Editor; it also closes
        // every caption of that program.
        p.strTitle = Capitalized(strName) + u' ' + QString::fromLatin1(kKinds[rng.Below(kKinds.size())]);
        p.captions.resize(32);
        for (QByteArray& caption : p.captions)
            caption = MakeCaption(rng, p.strTitle, CaptionLength(rng)).toUtf8();
    }
    return programs;
}

// Few programs take most of the time.
std::vector<double> ZipfCumulative(size_t count)
{
    // Weight 1/(k+1), normalized so the last entry is 1. For 3 programs the weights are 1, 0.5 and
    // 0.333, giving 0.545, 0.818 and 1.0, so program 0 is drawn about 55% of the time.
    std::vector<double> cumulative(count);
    double total = 0;
    for (size_t k = 0; k < count; ++k)
        cumulative[k] = total += 1.0 / double(k + 1);
    for (double& c : cumulative)
        c /= total;
    return cumulative;
}

qint32 DrawSeconds(Rng& rng)
{
    // 75% of lines last 1 to 59 s, 20% up to 30 min, 4% up to 2 h and 1% up to 10 h.
    const quint64 r = rng.Below(100);
    if (r < 75)
        return qint32(rng.Between(1, 59));
    if (r < 95)
        return qint32(rng.Between(60, 1799));
    if (r < 99)
        return qint32(rng.Between(1800, 7199));
    return qint32(rng.Between(7200, 36000));
}

// As the monitor writes durations: "59 s", "1 m 5 s", "2 h 3 m 4 s".
QByteArray DurationText(qint32 intSecs)
{
    if (intSecs <= 59)
        return QByteArray::number(intSecs) + " s";
    // 3725 s gives 62 minutes, so the text is 1 h 2 m 5 s.
    const qint32 intMins = intSecs / 60;
    if (intMins <= 59)
        return QByteArray::number(intMins) + " m " + QByteArray::number(intSecs % 60) + " s";
    return QByteArray::number(intMins / 60) + " h " + QByteArray::number(intMins % 60) + " m " +
           QByteArray::number(intSecs % 60) + " s";
}

// Assumes n is in 0..99; hours, minutes, seconds, days and months all fit.
void AppendTwoDigits(QByteArray& out, int n)
{
    out += char('0' + n / 10);
    out += char('0' + n % 10);
}

// 3725 gives 01:02:05.
QByteArray TimeText(int intSecondOfDay)
{
    QByteArray out;
    out.reserve(8);
    AppendTwoDigits(out, intSecondOfDay / 3600);
    out += ':';
    AppendTwoDigits(out, intSecondOfDay / 60 % 60);
    out += ':';
    AppendTwoDigits(out, intSecondOfDay % 60);
    return out;
}

// Day, month, then the year at full width.
QByteArray DateText(const QDate& date)
{
    QByteArray out;
    out.reserve(10);
    AppendTwoDigits(out, date.day());
    out += '/';
    AppendTwoDigits(out, date.month());
    out += '/';
    out += QByteArray::number(date.year());
    return out;
}

void AppendLine(QByteArray& out, const QByteArray& lineBreak, const QByteArray& file, const QByteArray& folder,
                const QByteArray& caption, const QByteArray& date, const QByteArray& time, qint32 intSecs,
                const QByteArray& duration)
{
    out += file;
    out += kSep;
    out += folder;
    out += kSep;
    out += caption;
    out += kSep;
    out += date;
    out += kSep;
    out += time;
    out += kSep;
    out += QByteArray::number(intSecs);
    out += kSep;
    out += duration;
    out += lineBreak;
}

} // namespace

// Returns false on the first short write; pStats is filled only when the whole log is written.
bool WriteLog(QIODevice& out, const LogOptions& options, LogStats* pStats)
{
    Rng rng(options.seed);
    const std::vector<Program> programs = MakePrograms(rng, options.programs);
    const std::vector<double> cumulative = ZipfCumulative(programs.size());
    // Negative line counts write an empty log, and days below 1 count as 1.
    const qint64 lines = std::max<qint64>(options.lines, 0);
    const qint64 days = std::max(options.days, 1);

    LogStats stats;
    QByteArray chunk;
    chunk.reserve(4 * 1024 * 1024 + 4096);
    // The chunk ends at a line's end, so it converts on its own.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    auto flush = [&]() {
        const QByteArray bytes = options.fUtf16 ? QByteArray(toUtf16.encode(QString::fromUtf8(chunk))) : chunk;
        if (out.write(bytes) != bytes.size())
            return false;
        // Counts bytes after encoding, so the total equals the file's size in either encoding.
        stats.bytes += bytes.size();
        chunk.clear();
        return true;
    };

    const QByteArray badDate = QByteArrayLiteral("3?/1?/20x4");
    // The date of line i, unreadable where the options ask for it.
    auto dateOf = [&](qint64 intLine, const QByteArray& date) -> const QByteArray& {
        if (options.badDateEvery <= 0 || intLine % options.badDateEvery != options.badDateEvery - 1)
            return date;
        ++stats.badDates;
        return badDate;
    };

    qint64 i = 0;
    while (i < lines) {
        // Lines of one day: [first, end), their start times spread from 07:00 on, in order.
        const qint64 day = i * days / lines;
        qint64 end = i;
        while (end < lines && end * days / lines == day)
            ++end;
        // The last day index lands on lastDay, and earlier days count back from it.
        const QByteArray date = DateText(options.lastDay.addDays(day - (days - 1)));
        const qint64 perDay = end - i;
        // 16 hours shared among the day's lines. Each start is its slot's begin plus up to 0.9 of
        // a step, so times rise in order between 07:00 and 23:00.
        const double step = 16.0 * 3600.0 / double(perDay);
        for (qint64 j = 0; i < end; ++i, ++j) {
            const int intSecondOfDay = 7 * 3600 + int(double(j) * step + rng.Unit() * step * 0.9);
            const QByteArray time = TimeText(std::min(intSecondOfDay, 86399));
            // A lock and its unlock now and then.
            if (rng.Below(400) == 0 && i + 1 < end) {
                AppendLine(chunk, options.lineBreak, {}, {}, kLockText, dateOf(i, date), time, 0, "0");
                ++i;
                ++j;
                const qint32 intSecs = DrawSeconds(rng);
                AppendLine(chunk, options.lineBreak, {}, {}, kUnlockText, dateOf(i, date), time, intSecs, DurationText(intSecs));
                ++stats.lines;
                ++stats.lines;
                continue;
            }
            const double u = rng.Unit();
            // lower_bound maps u to the first cumulative entry not below it; the min below guards
            // against u landing past the last entry through rounding.
            const size_t k = size_t(std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
            const Program& p = programs[std::min(k, programs.size() - 1)];
            const QByteArray caption = rng.Below(5) == 0 ? MakeCaption(rng, p.strTitle, CaptionLength(rng)).toUtf8()
                                                         : p.captions[rng.Below(p.captions.size())];
            const qint32 intSecs = DrawSeconds(rng);
            AppendLine(chunk, options.lineBreak, p.file, p.folder, caption, dateOf(i, date), time, intSecs, DurationText(intSecs));
            ++stats.lines;
            // The lock/unlock branch skips this check, so a chunk can run slightly past 4 MiB
            // before the next ordinary line flushes it.
            if (chunk.size() >= 4 * 1024 * 1024 && !flush())
                return false;
        }
    }
    if (!flush())
        return false;
    if (pStats)
        *pStats = stats;
    return true;
}

bool WriteLogFile(const QString& strPath, const LogOptions& options, LogStats* pStats)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Truncate replaces any earlier content at the path.
    return WriteLog(file, options, pStats) && file.flush();
}

QString TypicalLine(quint64 variant, const QDate& date)
{
    // The same variant always yields the same caption, time and duration; the program fields never
    // change.
    Rng rng(variant * 0x2545F4914F6CDD1DULL + 1);
    const QString strTitle = QStringLiteral("Kalvotex Editor");
    const QString strCaption = MakeCaption(rng, strTitle, CaptionLength(rng));
    const qint32 intSecs = DrawSeconds(rng);
    const QChar sep(u'\u00A4');
    return QStringList{QStringLiteral("kalvotex-17"), QStringLiteral("/opt/vendor17/bin"), strCaption,
                       QString::fromLatin1(DateText(date)),
                       QString::fromLatin1(TimeText(int(rng.Between(7 * 3600, 23 * 3600)))),
                       QString::number(intSecs), QString::fromLatin1(DurationText(intSecs))}
        .join(sep);
}

// Owns the temporary folder, which is removed along with the file when the SharedLogFile is
// destroyed.
struct SharedLogFile::Folder {
    QTemporaryDir dir;
};

// Defaulted here, where Folder is a complete type, so that unique_ptr<Folder> can delete it.
SharedLogFile::~SharedLogFile() = default;

const SharedLogFile& SharedLogFile::Get(const LogOptions& options)
{
    using Key = std::tuple<qint64, int, int, qint64, quint64, QByteArray, bool, qint64>;
    // Lives until the program exits, so the returned references and their files stay valid for
    // every benchmark.
    static std::map<Key, std::unique_ptr<SharedLogFile>> files;
    const Key key{options.lines, options.programs, options.days, options.lastDay.toJulianDay(), options.seed,
                  options.lineBreak, options.fUtf16, options.badDateEvery};
    // A failed write still leaves an entry with an empty path, and it is not retried; callers test
    // Path().isEmpty().
    std::unique_ptr<SharedLogFile>& pFile = files[key];
    if (!pFile) {
        pFile.reset(new SharedLogFile);
        pFile->m_pFolder = std::make_unique<Folder>();
        if (pFile->m_pFolder->dir.isValid()) {
            const QString strPath = pFile->m_pFolder->dir.filePath(QStringLiteral("DBAppReg.dat"));
            if (WriteLogFile(strPath, options, &pFile->m_stats))
                pFile->m_strPath = strPath;
        }
    }
    return *pFile;
}

} // namespace benchgen
