/*
 * Keeps the application log, a file of field-separated lines that are held in memory as TLogLines
 * and shown in a TLogListModel. SaveApp appends a line to the file and, once the file holds all of
 * it, to the in-memory lines. LoadDBToLogList rereads the whole file and refills the list,
 * patching lines whose date cannot be parsed. LoadArrFromDB turns the in-memory lines into
 * statistics records through TRecordMaker, which filters each distinct date text once with
 * ChkDateFilter. Failures are logged or reported through the global object, except a file that
 * SaveApp cannot open, whose error goes to the caller.
 */
#include "untDBApps.h"

#include "untLogModel.h"

#include "untGlobal.h"
#include "untSpecialPaths.h"

#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Logged by each method that finds slDBApps null before doing any work.
const QString kStringListMissing =
    QStringLiteral("[FATAL] Application log string-list in memory not assigned! (= nil) [FATAL]");
const QString kListMissing = QStringLiteral("[FATAL] Application log list not assigned! (= nil) [FATAL]");
const QString kLoadingCaption = QStringLiteral("Loading application log, please wait...");
// The separator's UTF-8 bytes, whose size is the step taken past each separator found in a line's
// raw bytes.
const QByteArray kFieldSepUtf8 = QByteArrayLiteral("\xC2\xA4");

// Field n (from 1) of a line's UTF-8 bytes; nothing when the line has fewer fields.
std::optional<QByteArrayView> Utf8Field(QByteArrayView line, int intField)
{
    // Steps past intField - 1 separators, so field 3 starts just after the second separator. A
    // field number of 1 or lower gives the first field.
    qsizetype start = 0;
    for (int i = 1; i < intField; ++i) {
        const qsizetype at = logtext::FindFieldSeparator(line, start);
        if (at < 0)
            return std::nullopt;
        start = at + kFieldSepUtf8.size();
    }
    // The last field of a line runs to the line's end.
    qsizetype end = logtext::FindFieldSeparator(line, start);
    if (end < 0)
        end = line.size();
    return line.sliced(start, end - start);
}

// What a new line needs before it, so that it starts a line of its own.
QByteArray LeadIn(QFile& file, qint64 size, platform::TextMark mark)
{
    // data is the file's size without its text mark. At most its last two bytes, together with
    // that size and the mark, go to AppendLeadIn; when the seek fails, last stays empty.
    const qint64 data = size - platform::TextMarkSize(mark);
    const qint64 tail = std::min<qint64>(data, 2);
    QByteArray last;
    if (tail > 0 && file.seek(size - tail))
        last = file.read(tail);
    return platform::AppendLeadIn(last, data, mark);
}

} // namespace

// The model gets a callback that asks this object for each row's icon, filtering by caption only.
// Because the callback captures this, the model must not use it after this object is gone. The
// icon-arrival callback captures only the model pointer.
TDBApps::TDBApps(QString fnFileName, TLogListModel* lvAppDBLog)
    : slDBApps(std::make_unique<TLogLines>()), lvDBLog(lvAppDBLog), fnDBFile(std::move(fnFileName))
{
    if (lvDBLog) {
        lvDBLog->SetIconIndexFn([this](const QString& strCaption, const QString& strFile) {
            return GetLogAppIcon(strCaption, strFile, true, false);
        });
        objGlobal->WhenProgramIconsArrive(lvDBLog, [pModel = lvDBLog] { pModel->IconsArrived(); });
    }
}

TDBApps::~TDBApps() = default;

// An invalid index gives an empty string.
QString TDBApps::MakeStringFromLVItem(const QModelIndex& liItem, const QString& strSepChar) const
{
    if (!liItem.isValid())
        return QString();
    QStringList slCells;
    if (const auto* pLog = qobject_cast<const TLogListModel*>(liItem.model())) {
        // The log list's own cells, without a detour through the view roles.
        slCells = pLog->RowCells(liItem.row());
    } else {
        // Any other list (the statistics): the shown text of every column, hidden ones included.
        const QAbstractItemModel* pModel = liItem.model();
        const int intColumns = pModel->columnCount(liItem.parent());
        slCells.reserve(intColumns);
        for (int intCol = 0; intCol < intColumns; ++intCol)
            slCells.append(pModel->index(liItem.row(), intCol, liItem.parent()).data(Qt::DisplayRole).toString());
    }
    // No field may split or shift the line.
    for (QString& strCell : slCells) {
        // Every cell loses its separators, CRs and LFs, so a caption holding "a", an LF and "b"
        // becomes "ab".
        strCell.remove(kFieldSep);
        strCell.remove(u'\r');
        strCell.remove(u'\n');
    }
    return slCells.join(strSepChar);
}

bool TDBApps::SaveApp(QString strAppData)
{
    if (!slDBApps) {
        objGlobal->LogToFile(kStringListMissing);
        return false;
    }
    // An empty line is never written.
    if (strAppData.isEmpty())
        return true;
    QFile file(fnDBFile);
    // The log holds every window caption: a new one is the user's alone. A
    // file that cannot be opened or created is the caller's to report.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw platform::Error(file.errorString());
    try {
        // A sequential device has no size and cannot seek, so it is taken as empty: no mark, no
        // lead-in and no cutting back.
        const bool fSeekable = !file.isSequential();
        const qint64 size = fSeekable ? file.size() : 0;
        // Only the first three bytes are read, and only to find a text mark. The new line is then
        // encoded for that mark, so it matches the encoding the file already has.
        const platform::TextMark mark = size > 0 ? platform::TextMarkOf(file.read(3)) : platform::TextMark::None;
        const QByteArray bytes =
            LeadIn(file, size, mark) + platform::EncodeForMark(strAppData + QStringLiteral("\r\n"), mark);
        // One write of the whole line; what does not go through is cut off
        // again, so no part of a line stays behind for the next to follow.
        qint64 done = 0;
        // Reading the mark moved the position, and this seek puts the write back at the end of the
        // file.
        if (fSeekable && !file.seek(size))
            throw platform::Error(file.errorString());
        while (done < bytes.size()) {
            // A write cut short by a full disk only tells why on the next try.
            const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
            // A write of 0 or -1 bytes cuts a seekable file back to its old size, which removes
            // the part of the line already written.
            if (written <= 0) {
                const QString strError = file.errorString();
                if (fSeekable)
                    file.resize(size);
                throw platform::Error(strError);
            }
            done += written;
        }
        // Memory gets the line only after the file holds the whole of it, so a failed write leaves
        // memory and the file alike.
        slDBApps->Append(strAppData);
        return true;
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("saving application to file ") + fnDBFile, ExceptionText(e));
        return false;
    }
}

// fFilterByFile has no effect. With fFilterByCaption set, the lock and unlock captions take icons
// from the Media folder beside this program, and any other caption takes the icon of its program
// file. When the work fails, the second lambda supplies 0.
qint32 TDBApps::GetLogAppIcon(QString strAppCaption, QString strAppFile, bool fFilterByCaption, bool fFilterByFile)
{
    Q_UNUSED(fFilterByFile);
    return objGlobal->Guarded([&] { return QStringLiteral("getting icon for application file ") + strAppFile; },
                              [] { return 0; },
                              [&] {
                                  QString strIconFile = strAppFile;
                                  if (fFilterByCaption && (strAppCaption == kLockText || strAppCaption == kUnlockText)) {
                                      const QChar sep = platform::kPathSep;
                                      strIconFile = objGlobal->objSysPaths->PathThisApp() + sep +
                                                    QStringLiteral("Media") + sep +
                                                    (strAppCaption == kLockText
                                                         ? QStringLiteral("winsession_locked.ico")
                                                         : QStringLiteral("winsession_unlocked.ico"));
                                  }
                                  return objGlobal->GetAppIcon(strIconFile);
                              });
}

QModelIndex TDBApps::AddToLogList(QString strActiveCaption, QString fnActiveApp, QDate datDate, QTime timTime,
                                  bool fForceNoTime)
{
    if (!lvDBLog) {
        objGlobal->LogToFile(kListMissing);
        return {};
    }
    return objGlobal->Guarded([] { return QStringLiteral("adding item to applications list log"); },
                              [] { return QModelIndex(); },
                              [&] {
                                  // The placeholder fills the seconds and duration cells: "0" when
                                  // fForceNoTime is set, otherwise a blank.
                                  const QString strPlaceholder =
                                      fForceNoTime ? QStringLiteral("0") : QStringLiteral(" ");
                                  // The identity "HVN" gives empty file and folder cells.
                                  const QString strIdentity =
                                      fnActiveApp == QLatin1String("HVN") ? QString() : fnActiveApp;
                                  // Splits at the last separator, so "/opt/a/b" gives the file "b"
                                  // and the folder "/opt/a/" before its final separators are
                                  // removed. With no separator, cut is 0 and the whole identity is
                                  // the file.
                                  const qsizetype cut = strIdentity.lastIndexOf(platform::kPathSep) + 1;
                                  const QString strFile = strIdentity.mid(cut);
                                  const QString strFolder = objGlobal->RemoveFinalBackSlashes(strIdentity.left(cut));
                                  const platform::LocaleFormats& formats = objGlobal->Formats();
                                  const int intRow = lvDBLog->AppendOwnRow(
                                      {strFile, strFolder, strActiveCaption, formats.FormatDate(datDate),
                                       formats.FormatTime(timTime), strPlaceholder, strPlaceholder});
                                  return lvDBLog->index(intRow, 0);
                              });
}

QString TDBApps::GetAppDataToken(const TDynArrStr& dynDBAppTokens, bool fAppExe, bool fPath, bool fCaption,
                                 bool fDate, bool fStartTime, bool fSecs, bool fDuration)
{
    return objGlobal->Guarded(
        [] { return QStringLiteral("getting request token from DB application full string data"); },
        [] { return QString(); },
        [&] {
            // Returns the token of the first set flag only, in field order, and the seconds token
            // (index 5) turns a blank into "0". A set flag past the end of the tokens throws, and
            // the empty fallback is returned instead. No flag set gives an empty string.
            const bool vetFlags[7] = {fAppExe, fPath, fCaption, fDate, fStartTime, fSecs, fDuration};
            for (int i = 0; i < 7; ++i) {
                if (!vetFlags[i])
                    continue;
                if (i >= dynDBAppTokens.size())
                    throw platform::Error(QStringLiteral("List index out of bounds (%1)").arg(i));
                const QString& strToken = dynDBAppTokens[i];
                if (i == 5 && txt::Trim(strToken).isEmpty())
                    return QStringLiteral("0");
                return strToken;
            }
            return QString();
        });
}

bool TDBApps::ChkDateFilter(QString strDateToCheck, bool fToday, bool fYesterday, bool fWeek, bool fMonth,
                            bool fYear, bool fAll, QDate& datDate, bool& fFlagAppChecked)
{
    // A date that cannot be parsed, whether the parse throws or gives nothing, marks the line as
    // checked and passes the filter, leaving datDate as it was.
    std::optional<QDate> date;
    try {
        date = objGlobal->Formats().ParseDate(strDateToCheck);
    } catch (const std::exception&) {
        date.reset();
    }
    if (!date) {
        fFlagAppChecked = true;
        return true;
    }
    datDate = *date;
    const QDate today = objGlobal->Clock().Now().date();
    // The distance is counted in whole days in either direction, so a date 3 days ahead passes the
    // week test just like one 3 days back.
    const qint64 d = qAbs(datDate.daysTo(today));
    // The first set flag in this order decides. When no period flag is set, fAll is the answer.
    if (fToday)
        return datDate == today;
    if (fYesterday)
        return d == 1;
    if (fWeek)
        return d <= 7;
    if (fMonth)
        return d <= 30;
    if (fYear)
        return d <= 365;
    return fAll;
}

void TDBApps::LoadDBToLogList(QWidget* frmParent, qint32 intMaxItems)
{
    // A missing file only gives a warning, and the list keeps its content.
    if (!QFileInfo::exists(fnDBFile)) {
        objGlobal->LogToFile(QStringLiteral("[*] Warning: application log does not exist. [*]"));
        return;
    }
    if (!lvDBLog || !slDBApps) {
        objGlobal->LogToFile(!lvDBLog ? kListMissing : kStringListMissing);
        return;
    }
    const QString strTitle = objGlobal->AppTitle();
    auto setCaption = [&](const QString& strText) {
        if (frmParent)
            frmParent->setWindowTitle(strText);
    };
    // fLoading and the loading caption are reset after the catch, so a failed load undoes them as
    // well.
    fLoading = true;
    setCaption(strTitle + QStringLiteral(" - ") + kLoadingCaption);
    TWaitCursor cursor;
    try {
        // Read into a store of its own: the old lines stay until this succeeds.
        QFile file(fnDBFile);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::Error(file.errorString());
        QString strError;
        auto lines = TLogLines::Read(file, &strError);
        if (!lines)
            throw platform::Error(strError);
        auto pNewLines = std::make_unique<TLogLines>(std::move(*lines));

        const qsizetype count = pNewLines->Count();
        qsizetype first = 0;
        qsizetype size = count;
        // Only the last intMaxItems lines are shown when that value lies between 1 and count: 250
        // lines with a maximum of 100 give first 150 and size 100. A value of 0, a negative value
        // or one above count shows every line, and all lines are kept in the store either way.
        if (intMaxItems >= 1 && intMaxItems <= count) {
            first = count - intMaxItems;
            size = intMaxItems;
        }
        const platform::LocaleFormats& formats = objGlobal->Formats();
        const QDateTime now = objGlobal->Clock().Now();
        // A broken line gets today's date when no good date has come before it.
        QString strLastDate = formats.FormatDate(now.date());
        QByteArray lastGoodDate; // the bytes of the last date that parsed
        std::vector<quint32> rows;
        rows.reserve(size_t(size));
        std::vector<QStringList> own;
        qsizetype nextPercentAt = first;
        for (qsizetype i = first; i < count; ++i) {
            const QByteArrayView bytes = pNewLines->Bytes(i);
            const auto dateField = Utf8Field(bytes, 4);
            // A date whose bytes equal the last parsed date is taken without being parsed again.
            bool fDateOk = dateField && !lastGoodDate.isNull() && *dateField == lastGoodDate;
            if (!fDateOk && dateField && formats.ParseDate(QString::fromUtf8(*dateField))) {
                fDateOk = true;
                lastGoodDate = dateField->toByteArray();
                strLastDate = QString::fromUtf8(lastGoodDate);
            }
            // A good line is stored as its index into the lines. A line with a bad date becomes an
            // own row: its caption is tagged, its date becomes the last good date and its time
            // becomes now, and kOwnRow in its entry marks it as an index into own.
            if (fDateOk) {
                rows.push_back(quint32(i));
            } else {
                QStringList slCells = TLogListModel::SplitLogLine(pNewLines->Line(i));
                slCells[2] += QStringLiteral(" [*** date/time_FIXED ***]");
                slCells[3] = strLastDate;
                slCells[4] = formats.FormatTime(objGlobal->Clock().Now().time());
                objGlobal->LogToFile(QStringLiteral("[!CORRUPTED!] Fixed corrupted date in application ") +
                                     slCells[0] + QStringLiteral(" --> ") + strLastDate);
                own.push_back(slCells);
                rows.push_back(TLogListModel::kOwnRow | quint32(own.size() - 1));
            }
            // The caption changes only when its percentage does.
            if (i >= nextPercentAt) {
                // nextPercentAt is the first index at which the caption is updated again. With
                // size 200 and intPercent 0, it is first + (1 * 200 + 99) / 100, which is first +
                // 2.
                const int intPercent = objGlobal->GetPercent(size, i - first);
                nextPercentAt = first + ((intPercent + 1) * size + 99) / 100;
                setCaption(strTitle + QStringLiteral(" - ") + kLoadingCaption + QStringLiteral(" (") +
                           QString::number(intPercent) + QStringLiteral("%)"));
            }
            // Lets events through once every 100 lines while the loop runs.
            if (i % 100 == 0)
                objGlobal->ProcessMessages();
        }
        // The store and the list are replaced only after the whole file has been read, so an
        // exception keeps the old lines and rows.
        slDBApps = std::move(pNewLines);
        lvDBLog->ReplaceAll(slDBApps.get(), std::move(rows), std::move(own));
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("loading log state from file ") + fnDBFile, ExceptionText(e));
    }
    fLoading = false;
    setCaption(strTitle);
}

// The records of the statistics, made straight from the lines' UTF-8 bytes.
// The texts that repeat from line to line (program, folder, date) are made
// once and shared, and each date text is parsed and tested once.
class TDBApps::TRecordMaker {
public:
    // The flags are today, yesterday, week, month, year and all, in the order ChkDateFilter takes
    // them.
    TRecordMaker(TDBApps& db, const bool (&vetFlags)[6]) : m_db(db)
    {
        std::copy(std::begin(vetFlags), std::end(vetFlags), m_vetFlags);
    }

    // Whether the period accepts a line, and whether its date parsed,
    // without making its record: what the list's size is counted with.
    bool Accepts(QByteArrayView line, bool& fDateValid)
    {
        // The date is field 4, at index 3, and its slice ends before the separator that opens
        // field 5. A line with fewer than seven fields is tested with an empty date.
        qsizetype vetStart[8];
        const TDateEntry& date = FieldStarts(line, vetStart) >= 7
                                     ? DateOf(line.sliced(vetStart[3], vetStart[4] - kFieldSepUtf8.size() - vetStart[3]))
                                     : DateOf({});
        fDateValid = date.date.isValid();
        return date.fAccepted;
    }

    // The record of a line and whether the period accepts it.
    TRecAppData Make(QByteArrayView line, bool& fAccepted)
    {
        TRecAppData rec;
        // RawData points into the line's bytes without copying them, so a record is valid only
        // while the store keeps those bytes.
        rec.RawData = QByteArray::fromRawData(line.data(), line.size());
        qsizetype vetStart[8];
        const int intFields = FieldStarts(line, vetStart);
        const auto field = [&](int i) {
            // A field ends where the next one starts, less the separator. The last field found
            // ends at its next separator, or at the line's end when there is none.
            const qsizetype end = i + 1 < intFields ? vetStart[i + 1] - kFieldSepUtf8.size()
                                                    : logtext::FindFieldSeparator(line, vetStart[i]);
            return line.sliced(vetStart[i], (end < 0 ? line.size() : end) - vetStart[i]);
        };
        // Lines with the same program bytes share one trimmed QString.
        rec.ExeFile = Shared(m_exe, field(0), [](QByteArrayView bytes) { return txt::Trim(QString::fromUtf8(bytes)); });
        const TDateEntry* pDate = nullptr;
        if (intFields >= 7) {
            // Field 1 and 2 lie side by side: one key for the full path.
            rec.FullPath = Shared(m_paths, line.first(vetStart[2]), [&](QByteArrayView) {
                return QString::fromUtf8(field(1)) + platform::kPathSep + rec.ExeFile;
            });
            pDate = &DateOf(field(3));
            const std::optional<qint32> secs = logtext::ParseSeconds(field(5));
            rec.Seconds = secs.value_or(0);
            // Seconds that are no count of seconds take no part, instead of failing the whole period.
            rec.Checked = !secs;
        } else {
            pDate = &DateOf({});
            rec.Checked = true;
        }
        // An empty program name and "[not found]" also make the record checked.
        if (rec.ExeFile.isEmpty() || rec.ExeFile == QLatin1String("[not found]"))
            rec.Checked = true;
        rec.DateText = pDate->strText;
        rec.Date = pDate->date;
        // A date that could not be parsed makes the record checked as well.
        rec.Checked |= pDate->fChecked;
        fAccepted = pDate->fAccepted;
        return rec;
    }

private:
    // The starts of the line's first seven fields; their number.
    static int FieldStarts(QByteArrayView line, qsizetype (&vetStart)[8])
    {
        // Fills at most seven starts, although vetStart has room for eight. A line with fewer
        // separators gives a smaller count.
        int intFields = 1;
        vetStart[0] = 0;
        for (qsizetype at = 0; intFields < 7;) {
            at = logtext::FindFieldSeparator(line, at);
            if (at < 0)
                break;
            at += kFieldSepUtf8.size();
            vetStart[intFields++] = at;
        }
        return intFields;
    }

    struct TDateEntry {
        QString strText;
        QDate date;
        bool fAccepted = false;
        bool fChecked = false;
    };

    // Caches keyed by a field's bytes; a view finds its entry without a copy.
    struct TBytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };
    // is_transparent together with std::equal_to<> lets find take a string_view, so a lookup makes
    // no std::string.
    template <typename T> using TBytesMap = std::unordered_map<std::string, T, TBytesHash, std::equal_to<>>;

    static std::string_view View(QByteArrayView bytes) { return {bytes.data(), size_t(bytes.size())}; }

    // The value is made only the first time these bytes are seen. References to it stay valid
    // because an unordered_map never moves its elements when it rehashes.
    template <typename T, typename MakeFn> static const T& Shared(TBytesMap<T>& cache, QByteArrayView bytes, MakeFn make)
    {
        auto it = cache.find(View(bytes));
        if (it == cache.end())
            it = cache.emplace(std::string(View(bytes)), make(bytes)).first;
        return it->second;
    }

    const TDateEntry& DateOf(QByteArrayView bytes)
    {
        // Lines of one day follow each other: most dates are the line before's.
        if (m_pLastDate && View(bytes) == m_strLastDate)
            return *m_pLastDate;
        m_pLastDate = &Shared(m_dates, bytes, [&](QByteArrayView) {
            TDateEntry entry;
            entry.strText = QString::fromUtf8(bytes);
            // Each distinct date text is filtered only once, so Accepts and Make on the same maker
            // never test a date twice.
            entry.fAccepted = m_db.ChkDateFilter(entry.strText, m_vetFlags[0], m_vetFlags[1], m_vetFlags[2],
                                                 m_vetFlags[3], m_vetFlags[4], m_vetFlags[5], entry.date,
                                                 entry.fChecked);
            return entry;
        });
        m_strLastDate.assign(View(bytes));
        return *m_pLastDate;
    }

    TDBApps& m_db;
    bool m_vetFlags[6] = {};
    TBytesMap<QString> m_exe;
    TBytesMap<QString> m_paths;
    TBytesMap<TDateEntry> m_dates;
    const TDateEntry* m_pLastDate = nullptr;
    std::string m_strLastDate;
};

qint32 TDBApps::LoadArrFromDB(TDynArrStrAppData& dynApps, bool fToday, bool fYesterday, bool fWeek, bool fMonth,
                              bool fYear, bool fAll)
{
    // dynApps is cleared first, so every early return leaves it empty.
    dynApps.clear();
    TWaitCursor cursor;
    if (!slDBApps) {
        objGlobal->LogToFile(kStringListMissing);
        return -1;
    }
    try {
        const qsizetype count = slDBApps->Count();
        bool fAccepted = false;
        // With a period set and fAll off, both passes walk from the newest line back. Once a line
        // with a parsed date has been accepted, the first line rejected after it stops the walk.
        // Lines whose date cannot be parsed are accepted but do not begin the period. Records in
        // this branch come newest first.
        if (!fAll && (fToday || fYesterday || fWeek || fMonth || fYear)) {
            TRecordMaker maker(*this, {fToday, fYesterday, fWeek, fMonth, fYear, fAll});
            // The period's records counted first, so the list is made once in
            // its size instead of growing (and copying) record by record.
            qsizetype intRecords = 0;
            bool fPeriodBegan = false;
            // With fToday and newest lines dated today, today and yesterday, the first pass counts
            // two lines and stops at yesterday's.
            for (qsizetype i = count - 1; i >= 0; --i) {
                bool fDateValid = false;
                if (maker.Accepts(slDBApps->Bytes(i), fDateValid)) {
                    ++intRecords;
                    fPeriodBegan |= fDateValid;
                } else if (fPeriodBegan) {
                    break;
                }
            }
            dynApps.reserve(size_t(intRecords));
            fPeriodBegan = false;
            for (qsizetype i = count - 1; i >= 0; --i) {
                TRecAppData rec = maker.Make(slDBApps->Bytes(i), fAccepted);
                if (fAccepted) {
                    // Only a line whose date parsed can begin the period.
                    fPeriodBegan |= rec.Date.isValid();
                    dynApps.push_back(std::move(rec));
                } else if (fPeriodBegan) {
                    break;
                }
                if (i % 100 == 0)
                    objGlobal->ProcessMessages();
            }
        } else {
            // Otherwise every line becomes a record in file order. Since only fAll is set,
            // ChkDateFilter accepts every date that parses.
            TRecordMaker maker(*this, {false, false, false, false, false, true});
            dynApps.resize(size_t(count));
            for (qsizetype i = 0; i < count; ++i) {
                dynApps[size_t(i)] = maker.Make(slDBApps->Bytes(i), fAccepted);
                if (i % 100 == 0)
                    objGlobal->ProcessMessages();
            }
        }
        // Returns the index of the last record, so no records give -1.
        return qint32(dynApps.size()) - 1;
    } catch (const std::exception& e) {
        dynApps.clear();
        objGlobal->ReportError(QStringLiteral("loading application log into memory data structure"), ExceptionText(e));
        return -1;
    }
}

qint32 TDBApps::TotApps() const
{
    if (!slDBApps) {
        objGlobal->LogToFile(kStringListMissing);
        return 0;
    }
    return qint32(slDBApps->Count());
}
