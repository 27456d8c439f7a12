/*
 * Keeps the application log, a text file with one record per line and fields cut by a separator,
 * in a TLogLines store (slDBApps) and shows it through a TLogListModel (lvDBLog). SaveApp appends
 * to the file in the encoding the file already has, then to the store, so the two stay in step.
 * LoadDBToLogList rereads the whole file into a new store and gives the model row references into
 * it, plus corrected copies of lines whose date fails to parse. LoadArrFromDB turns store lines
 * into TRecAppData records through MakeRecord, GetAppDataToken and ChkDateFilter. Fields from 0
 * are file, folder, caption, date, start time, seconds and duration.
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
#include <QStringEncoder>
#include <QWidget>

namespace {

const QString kStringListMissing =
    QStringLiteral("[FATAL] Application log string-list in memory not assigned! (= nil) [FATAL]");
const QString kListMissing = QStringLiteral("[FATAL] Application log list not assigned! (= nil) [FATAL]");
const QString kLoadingCaption = QStringLiteral("Loading application log, please wait...");
const QByteArray kFieldSepUtf8 = QByteArrayLiteral("\xC2\xA4");

// Field n (from 1) of a line's UTF-8 bytes; nothing when the line has fewer fields.
std::optional<QByteArrayView> Utf8Field(QByteArrayView line, int intField)
{
    qsizetype start = 0;
    // Each pass steps over one separator: for bytes A S B S C, with S the separator, field 2 is B,
    // field 3 runs to the line's end, and field 4 finds no third separator and gives nothing.
    // Adjacent separators give an empty field, not nothing.
    for (int i = 1; i < intField; ++i) {
        const qsizetype at = logtext::FindFieldSeparator(line, start);
        if (at < 0)
            return std::nullopt;
        start = at + kFieldSepUtf8.size();
    }
    qsizetype end = logtext::FindFieldSeparator(line, start);
    if (end < 0)
        end = line.size();
    return line.sliced(start, end - start);
}

// The text encoding of an existing log file, by its byte-order mark.
enum class FileEncoding { Narrow, Utf8Bom, Utf16Le, Utf16Be };

// UTF-8 and UTF-16 results carry no byte-order mark, since SaveApp appends them after a mark
// already at the file's start.
QByteArray Encode(const QString& strText, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16Be: {
        QStringEncoder encoder(encoding == FileEncoding::Utf16Le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        return encoder.encode(strText);
    }
    case FileEncoding::Utf8Bom:
        return strText.toUtf8();
    case FileEncoding::Narrow:
    default:
        return platform::EncodeNarrow(strText);
    }
}

} // namespace

TDBApps::TDBApps(QString fnFileName, TLogListModel* lvAppDBLog)
    : slDBApps(std::make_unique<TLogLines>()), lvDBLog(lvAppDBLog), fnDBFile(std::move(fnFileName))
{
    if (lvDBLog) {
        lvDBLog->SetIconIndexFn([this](const QString& strCaption, const QString& strFile) {
            return GetLogAppIcon(strCaption, strFile, true, false);
        });
    }
}

TDBApps::~TDBApps() = default;

QString TDBApps::MakeStringFromLVItem(const QModelIndex& liItem, const QString& strSepChar) const
{
    if (!lvDBLog || !liItem.isValid() || liItem.model() != lvDBLog)
        return QString();
    QStringList slCells = lvDBLog->RowCells(liItem.row());
    // No field may split or shift the line.
    for (QString& strCell : slCells) {
        strCell.remove(kFieldSep);
        strCell.remove(u'\r');
        strCell.remove(u'\n');
    }
    return slCells.join(strSepChar);
}

// Writes the line to the file first and adds it to the store only after the write and flush
// succeed. A missing store or a reported write error gives false; an open failure is thrown to the
// caller.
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
    // A file that cannot be opened or created is the caller's to report.
    if (!file.open(QIODevice::ReadWrite))
        throw platform::Error(file.errorString());
    try {
        const qint64 size = file.size();
        // Three bytes tell a UTF-8 mark from either UTF-16 mark; bom is the mark's length, 0 when
        // there is none.
        const QByteArray head = file.read(3);
        FileEncoding encoding = FileEncoding::Narrow;
        qsizetype bom = 0;
        if (head.startsWith(platform::kUtf8Bom)) {
            encoding = FileEncoding::Utf8Bom;
            bom = 3;
        } else if (head.startsWith("\xFF\xFE")) {
            encoding = FileEncoding::Utf16Le;
            bom = 2;
        } else if (head.startsWith("\xFE\xFF")) {
            encoding = FileEncoding::Utf16Be;
            bom = 2;
        }
        // A last line without its break (a torn write) gets one first, so it
        // cannot swallow the new line.
        QString strText = strAppData + QStringLiteral("\r\n");
        // The break test compares the file's last bytes with a line feed in the file's own
        // encoding, two bytes in UTF-16, so a file ending in LF passes; a file holding only its
        // mark, or nothing, is not tested.
        const QByteArray lf = Encode(QStringLiteral("\n"), encoding);
        if (size > bom) {
            file.seek(size - lf.size());
            if (file.read(lf.size()) != lf)
                strText.prepend(QStringLiteral("\r\n"));
        }
        const QByteArray bytes = Encode(strText, encoding);
        // On a failed seek, short write or failed flush the file is cut back to its old size, so
        // no partial record remains.
        if (!file.seek(size) || file.write(bytes) != bytes.size() || !file.flush()) {
            const QString strError = file.errorString();
            file.resize(size);
            throw platform::Error(strError);
        }
        slDBApps->Append(strAppData);
        return true;
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("saving application to file ") + fnDBFile, ExceptionText(e));
        return false;
    }
}

// fFilterByFile is ignored. With caption filtering, lock and unlock captions take fixed icons from
// the Media folder under the app folder; every other record uses its own file's icon, and a
// failure gives 0.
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
                                  // Seconds and duration cells hold 0 under fForceNoTime, else a
                                  // single space.
                                  const QString strPlaceholder =
                                      fForceNoTime ? QStringLiteral("0") : QStringLiteral(" ");
                                  // HVN gives an empty file and folder. Otherwise the name is cut
                                  // after its last separator: D S x.exe, with S the separator,
                                  // gives file x.exe and folder D S passed through
                                  // RemoveFinalBackSlashes; a name with no separator is all file,
                                  // with an empty folder.
                                  const QString strIdentity =
                                      fnActiveApp == QLatin1String("HVN") ? QString() : fnActiveApp;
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

// The flags follow the field order, so the first set flag picks its field and later flags are
// ignored; none set gives an empty string. A blank seconds field reads as 0. A flag past the end
// of the tokens throws inside the guard and gives an empty string, e.g. fDuration with only six
// tokens.
QString TDBApps::GetAppDataToken(const TDynArrStr& dynDBAppTokens, bool fAppExe, bool fPath, bool fCaption,
                                 bool fDate, bool fStartTime, bool fSecs, bool fDuration)
{
    return objGlobal->Guarded(
        [] { return QStringLiteral("getting request token from DB application full string data"); },
        [] { return QString(); },
        [&] {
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
    std::optional<QDate> date;
    try {
        date = objGlobal->Formats().ParseDate(strDateToCheck);
    } catch (const std::exception&) {
        date.reset();
    }
    // An unparsable date, whether parsing fails or throws, passes every filter, marks
    // fFlagAppChecked and leaves datDate as it was.
    if (!date) {
        fFlagAppChecked = true;
        return true;
    }
    datDate = *date;
    const QDate today = objGlobal->Clock().Now().date();
    // The distance is absolute, so a future date counts like a past one. The first set flag
    // decides, in the order today, yesterday, week, month, year, then fAll: a date three days away
    // passes the week, month and year filters but not yesterday.
    const qint64 d = qAbs(datDate.daysTo(today));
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
    // A missing file is only logged; store and model keep what they held.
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
        if (intMaxItems >= 1 && intMaxItems <= count) {
            first = count - intMaxItems;
            size = intMaxItems;
        }
        const platform::LocaleFormats& formats = objGlobal->Formats();
        const QDateTime now = objGlobal->Clock().Now();
        QString strLastDate = formats.FormatDate(now.date());
        QByteArray lastGoodDate; // the bytes of the last date that parsed
        std::vector<quint32> rows;
        rows.reserve(size_t(size));
        std::vector<QStringList> own;
        qsizetype nextPercentAt = first;
        for (qsizetype i = first; i < count; ++i) {
            const QByteArrayView bytes = pNewLines->Bytes(i);
            const auto dateField = Utf8Field(bytes, 4);
            // A date field byte-equal to the last good one counts as valid without parsing again,
            // so a run of lines from one day is parsed once.
            bool fDateOk = dateField && !lastGoodDate.isNull() && *dateField == lastGoodDate;
            if (!fDateOk && dateField && formats.ParseDate(QString::fromUtf8(*dateField))) {
                fDateOk = true;
                lastGoodDate = dateField->toByteArray();
                strLastDate = QString::fromUtf8(lastGoodDate);
            }
            if (fDateOk) {
                rows.push_back(quint32(i));
            } else {
                // A line with no date field, or one that fails to parse, is shown from a corrected
                // copy: the caption is marked, the date becomes the last good date (today's before
                // any), the time becomes now. The copy goes into own, and its row entry is kOwnRow
                // joined with its index there.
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
                const int intPercent = objGlobal->GetPercent(size, i - first);
                // The next update comes once i - first reaches (intPercent + 1) percent of size,
                // rounded up: with size 200 and intPercent 3, at first + 8.
                nextPercentAt = first + ((intPercent + 1) * size + 99) / 100;
                setCaption(strTitle + QStringLiteral(" - ") + kLoadingCaption + QStringLiteral(" (") +
                           QString::number(intPercent) + QStringLiteral("%)"));
            }
            if (i % 100 == 0)
                objGlobal->ProcessMessages();
        }
        // The old store is replaced only after every line was read; the model then receives the
        // new store with the row and corrected-row lists.
        slDBApps = std::move(pNewLines);
        lvDBLog->ReplaceAll(slDBApps.get(), std::move(rows), std::move(own));
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("loading log state from file ") + fnDBFile, ExceptionText(e));
    }
    fLoading = false;
    setCaption(strTitle);
}

// ExeFile is the first field as SplitLine returns it, and tokens receives the fields; with fewer
// than seven, only RawData and ExeFile are filled and the record is marked Checked.
TRecAppData TDBApps::MakeRecord(const QString& strLine)
{
    TRecAppData rec;
    rec.RawData = strLine;
    TDynArrStr tokens;
    rec.ExeFile = objGlobal->SplitLine(strLine, 0, tokens, kFieldSep, true);
    if (tokens.size() >= 7) {
        rec.FullPath = GetAppDataToken(tokens, false, true, false, false, false, false, false) + platform::kPathSep +
                       rec.ExeFile;
        rec.DateText = GetAppDataToken(tokens, false, false, false, true, false, false, false);
        bool fNumber = false;
        // A blank seconds field arrives as 0 from GetAppDataToken and so counts as a number; only
        // other non-numeric text is reset and marked.
        rec.Seconds = txt::Trim(GetAppDataToken(tokens, false, false, false, false, false, true, false)).toInt(&fNumber);
        // A seconds field that is no number takes no part, instead of failing the whole period.
        if (!fNumber) {
            rec.Seconds = 0;
            rec.Checked = true;
        }
    } else {
        rec.Checked = true;
    }
    if (rec.ExeFile.isEmpty() || rec.ExeFile == QLatin1String("[not found]"))
        rec.Checked = true;
    return rec;
}

// Returns the index of the last record, so -1 means none; -1 is also returned when the store is
// missing or an error is reported.
qint32 TDBApps::LoadArrFromDB(TDynArrStrAppData& dynApps, bool fToday, bool fYesterday, bool fWeek, bool fMonth,
                              bool fYear, bool fAll)
{
    dynApps.clear();
    TWaitCursor cursor;
    if (!slDBApps) {
        objGlobal->LogToFile(kStringListMissing);
        return -1;
    }
    try {
        const qsizetype count = slDBApps->Count();
        // A period filter walks from the newest line back, so its results come newest first; fAll,
        // or no flag at all, takes every line in file order.
        if (!fAll && (fToday || fYesterday || fWeek || fMonth || fYear)) {
            bool fPeriodBegan = false;
            for (qsizetype i = count - 1; i >= 0; --i) {
                TRecAppData rec = MakeRecord(slDBApps->Line(i));
                if (ChkDateFilter(rec.DateText, fToday, fYesterday, fWeek, fMonth, fYear, fAll, rec.Date,
                                  rec.Checked)) {
                    // Only a line whose date parsed can begin the period.
                    fPeriodBegan |= rec.Date.isValid();
                    dynApps.push_back(std::move(rec));
                } else if (fPeriodBegan) {
                    // Once a dated line has passed, the first failing line ends the walk and older
                    // lines are never read; failing lines before that, such as future dates
                    // outside the span, are only skipped.
                    break;
                }
                if (i % 100 == 0)
                    objGlobal->ProcessMessages();
            }
        } else {
            dynApps.resize(size_t(count));
            for (qsizetype i = 0; i < count; ++i) {
                TRecAppData& rec = dynApps[size_t(i)];
                rec = MakeRecord(slDBApps->Line(i));
                ChkDateFilter(rec.DateText, false, false, false, false, false, true, rec.Date, rec.Checked);
                if (i % 100 == 0)
                    objGlobal->ProcessMessages();
            }
        }
        return qint32(dynApps.size()) - 1;
    } catch (const std::exception& e) {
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
