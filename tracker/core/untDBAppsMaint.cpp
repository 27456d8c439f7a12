// Backup, reset, deletion and repair of the application log as a whole.
#include "untDBApps.h"
#include "untDBAppsRepair.h"

#include "untLogModel.h"

#include "untGlobal.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace {

const QString kBackupFailed = QStringLiteral("Backup failed. Impossible to complete backup.");
const QString kCrLf2 = QStringLiteral("\r\n\r\n");

QString NotExistText(const QString& fnFile)
{
    return QStringLiteral("Application log \"") + fnFile + QStringLiteral("\" does not exist.");
}

QString SizeText(const QString& fnFile)
{
    return objGlobal->GetBestSizeUnit(double(objGlobal->GetFileSize(fnFile)), false);
}

// The file test of the log: links are followed, a folder is no log.
bool LogExists(const QString& fnFile)
{
    const QFileInfo fi(fnFile);
    return fi.exists() && !fi.isDir();
}

[[noreturn]] void RaiseDeviceError(const QIODevice& device)
{
    throw platform::Error(device.errorString());
}

// True when both are regular files with the same bytes.
bool SameBytes(const QString& fnA, const QString& fnB)
{
    const QFileInfo fiA(fnA);
    const QFileInfo fiB(fnB);
    if (!fiA.isFile() || !fiB.isFile() || fiA.size() != fiB.size())
        return false;
    QFile a(fnA);
    QFile b(fnB);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!a.atEnd()) {
        const QByteArray chunkA = a.read(kChunk);
        if (chunkA.isEmpty() || b.read(kChunk) != chunkA)
            return false;
    }
    return b.atEnd();
}

// The backup name to write: the stamped name, or the first numbered one
// beside it, that is free or already holds these very bytes, so no earlier
// backup of other content is ever replaced.
QString FreeBackupName(const QString& fnSource, const QString& strFolder, const QString& strStem)
{
    for (int n = 1;; ++n) {
        const QString strName =
            strStem + (n == 1 ? QString() : QStringLiteral(" (") + QString::number(n) + u')') + QStringLiteral(".bak");
        const QFileInfo fi(strFolder + platform::kPathSep + strName);
        if ((!fi.exists() && !fi.isSymLink()) || SameBytes(fnSource, fi.filePath()))
            return strName;
    }
}

// --- the repair, by blocks ---

// The byte-order mark of a text and the code units it announces.
struct TextHead {
    int intUnit = 1; // bytes per code unit
    bool fBigEndian = false;
    QByteArray bom;
    QByteArray rest; // bytes read after the mark
};

TextHead ReadHead(QIODevice& in)
{
    TextHead head;
    QByteArray first(3, Qt::Uninitialized);
    const qint64 n = in.read(first.data(), first.size());
    if (n < 0)
        RaiseDeviceError(in);
    first.truncate(n);
    if (first.startsWith("\xEF\xBB\xBF")) {
        head.bom = first.left(3);
    } else if (first.startsWith("\xFF\xFE")) {
        head.bom = first.left(2);
        head.intUnit = 2;
    } else if (first.startsWith("\xFE\xFF")) {
        head.bom = first.left(2);
        head.intUnit = 2;
        head.fBigEndian = true;
    }
    head.rest = first.mid(head.bom.size());
    return head;
}

// Hands fnBlock the text after the mark as runs of whole code units, one
// run per block read, and lets the toolkit process events between blocks.
// fnBlock returns false to stop. A half unit at the end is no character.
template <typename Fn>
void ForEachBlock(QIODevice& in, const TextHead& head, qint64 intBlock, Fn fnBlock)
{
    intBlock = qMax<qint64>(intBlock, 1);
    // Room for the block and what is carried over: the rest of the mark or a half unit.
    QByteArray buffer(qsizetype(intBlock) + 4, Qt::Uninitialized);
    qsizetype carry = head.rest.size();
    std::memcpy(buffer.data(), head.rest.constData(), size_t(carry));
    for (;;) {
        const qint64 n = in.read(buffer.data() + carry, intBlock);
        if (n < 0)
            RaiseDeviceError(in);
        const qsizetype total = carry + qsizetype(n);
        const qsizetype whole = total - total % head.intUnit;
        if (whole > 0 && !fnBlock(QByteArrayView(buffer.constData(), whole)))
            return;
        if (n == 0)
            return;
        carry = total - whole;
        std::memmove(buffer.data(), buffer.constData() + whole, size_t(carry));
        objGlobal->ProcessMessages();
    }
}

bool HasZeroUnit16(const char* p, qsizetype intBytes)
{
    // Counted without an early exit in slices, so the compiler can vectorize.
    constexpr qsizetype kSlice = 4096;
    for (qsizetype start = 0; start < intBytes; start += kSlice) {
        const qsizetype end = qMin(intBytes, start + kSlice);
        int zeros = 0;
        for (qsizetype i = start; i < end; i += 2)
            zeros += (p[i] | p[i + 1]) == 0;
        if (zeros > 0)
            return true;
    }
    return false;
}

// The state of the rewrite across blocks.
struct LineState {
    bool fAfterCr = false;  // the last unit kept was a CR: an LF now completes its break
    bool fLineOpen = false; // the current line has units and no break yet
};

// Copies the units of one block without NULs, every break written as CR LF;
// returns the end of what it wrote. out has room for twice the block.
template <int Unit, bool BigEndian>
char* CopyUnits(QByteArrayView bytes, const QByteArray& crlf, LineState& state, char* q)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    for (; p < end; p += Unit) {
        char16_t c;
        if constexpr (Unit == 1)
            c = uchar(*p);
        else if constexpr (BigEndian)
            c = char16_t(uchar(p[0]) << 8 | uchar(p[1]));
        else
            c = char16_t(uchar(p[1]) << 8 | uchar(p[0]));
        if (c == 0)
            continue;
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' || !state.fAfterCr) {
                std::memcpy(q, crlf.constData(), size_t(crlf.size()));
                q += crlf.size();
            }
            state.fAfterCr = c == u'\r';
            state.fLineOpen = false;
        } else {
            std::memcpy(q, p, Unit);
            q += Unit;
            state.fAfterCr = false;
            state.fLineOpen = true;
        }
    }
    return q;
}

void WriteAll(QIODevice& out, const char* p, qint64 n)
{
    if (n > 0 && out.write(p, n) != n)
        RaiseDeviceError(out);
}

} // namespace

bool dbrepair::HasNul(QIODevice& in, qint64 intBlock)
{
    const TextHead head = ReadHead(in);
    bool fFound = false;
    ForEachBlock(in, head, intBlock, [&](QByteArrayView bytes) {
        fFound = head.intUnit == 1 ? std::memchr(bytes.data(), 0, size_t(bytes.size())) != nullptr
                                   : HasZeroUnit16(bytes.data(), bytes.size());
        return !fFound;
    });
    return fFound;
}

void dbrepair::CopyWithoutNul(QIODevice& in, QIODevice& out, qint64 intBlock)
{
    const TextHead head = ReadHead(in);
    WriteAll(out, head.bom.constData(), head.bom.size());
    QByteArray crlf("\r\n");
    if (head.intUnit == 2)
        crlf = head.fBigEndian ? QByteArray("\0\r\0\n", 4) : QByteArray("\r\0\n\0", 4);
    auto copy = head.intUnit == 1 ? &CopyUnits<1, false> : head.fBigEndian ? &CopyUnits<2, true> : &CopyUnits<2, false>;
    LineState state;
    QByteArray outBuffer;
    ForEachBlock(in, head, intBlock, [&](QByteArrayView bytes) {
        // A break unit can become two.
        if (outBuffer.size() < 2 * bytes.size())
            outBuffer.resize(2 * bytes.size());
        const char* const pEnd = copy(bytes, crlf, state, outBuffer.data());
        WriteAll(out, outBuffer.constData(), pEnd - outBuffer.constData());
        return true;
    });
    if (state.fLineOpen)
        WriteAll(out, crlf.constData(), crlf.size());
}

bool TDBApps::BackupDB(bool fConfirm)
{
    TWaitCursor cursor;
    bool ok = true;
    // Without a log there is nothing to copy: no backup, and no failure either.
    bool fNoLog = false;
    try {
        const QChar sep = platform::kPathSep;
        const qsizetype cut = fnDBFile.lastIndexOf(sep) + 1;
        const QString strFolder =
            objGlobal->RemoveFinalBackSlashes(fnDBFile.left(cut)) + sep + QStringLiteral("BACKUP");
        const QDateTime now = objGlobal->Clock().Now();
        const QString strStamp =
            QString::number(objGlobal->InvertDateToInt(objGlobal->Formats().FormatDate(now.date()))) +
            objGlobal->StrTimeToStr(objGlobal->FmtTime(now.time()));
        const QString strStem = QStringLiteral("BACKUP ") + fnDBFile.mid(cut) + QStringLiteral(" (") + strStamp + u')';
        QString strName = strStem + QStringLiteral(".bak");
        const QString strTitle = objGlobal->AppTitle() + QStringLiteral(" - ") + QStringLiteral("Backup application log");

        if (LogExists(fnDBFile)) {
            const QString strSize = SizeText(fnDBFile);
            if (fConfirm &&
                objGlobal->EnMsgBox(QStringLiteral("Do you want to backup the application log \"") + fnDBFile +
                                        QStringLiteral("\" (") + strSize + QStringLiteral(") in \"") + strFolder +
                                        QStringLiteral("\" ?"),
                                    strTitle, mb::YesNoQuestion) == mb::IdNo)
                return false; // asked and refused: nothing to log
            if (!QFileInfo(strFolder).isDir())
                ok = objGlobal->MakeTreeFolder(strFolder, true);
            if (QFileInfo(strFolder).isDir()) {
                if (ok) {
                    strName = FreeBackupName(fnDBFile, strFolder, strStem);
                    ok = objGlobal->VantaCopyFile(fnDBFile, strFolder, true, strName, true);
                }
                if (!ok)
                    objGlobal->EnMsgBox(QStringLiteral("Impossible to copy file application log \"") + strName +
                                            QStringLiteral("\" into folder \"    ") + strFolder +
                                            QStringLiteral("\".") + kCrLf2 + kBackupFailed,
                                        strTitle, mb::Warning);
            } else {
                objGlobal->EnMsgBox(QStringLiteral("Impossible to create folder \"") + strFolder +
                                        QStringLiteral("\".") + kCrLf2 + kBackupFailed,
                                    strTitle, mb::Warning);
                ok = false;
            }
            if (fConfirm && ok)
                objGlobal->EnMsgBox(QStringLiteral("Backup completed succesfully  (\"") + strFolder + sep + strName +
                                        QStringLiteral("\", ") + strSize + u')',
                                    strTitle, mb::Information);
        } else {
            ok = false;
            fNoLog = true;
            objGlobal->LogToFile(QStringLiteral("[*] Warning: application log does not exist. [*]"));
            if (fConfirm)
                objGlobal->EnMsgBox(NotExistText(fnDBFile), strTitle, mb::Warning);
        }
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("making backup of application log"), ExceptionText(e));
        ok = false;
        fNoLog = false;
    }
    if (!fNoLog)
        objGlobal->LogToFile(ok ? QStringLiteral("Application log backup completed succesfully")
                                : QStringLiteral("[!] Application log backup failed [!]"));
    return ok;
}

bool TDBApps::DeleteDB(bool fConfirm)
{
    TWaitCursor cursor;
    bool ok = false;
    try {
        const QString strTitle = objGlobal->AppTitle();
        if (LogExists(fnDBFile)) {
            if (fConfirm && objGlobal->EnMsgBox(QStringLiteral("Delete application log?"), strTitle,
                                                mb::YesNoWarning) == mb::IdNo)
                return false;
            ok = objGlobal->VantaDeleteFile(fnDBFile);
            if (ok) {
                // One reset of the list, not a removal per row; the list lets go
                // of the old lines before they are freed.
                auto pEmpty = std::make_unique<TLogLines>();
                if (lvDBLog)
                    lvDBLog->ReplaceAll(pEmpty.get(), {}, {});
                slDBApps = std::move(pEmpty);
            }
            if (fConfirm && !ok)
                objGlobal->EnMsgBox(QStringLiteral("Impossible to delete application log."), strTitle, mb::Warning);
        } else {
            objGlobal->EnMsgBox(NotExistText(fnDBFile), strTitle, mb::Warning);
        }
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("deleting application log"), ExceptionText(e));
        ok = false;
    }
    objGlobal->LogToFile(ok ? QStringLiteral("[***] Application log deletion succesful [***]")
                            : QStringLiteral("[!] Application log deletion failed [!]"));
    return ok;
}

bool TDBApps::ResetDB(bool fConfirm)
{
    TWaitCursor cursor;
    bool ok = false;
    try {
        const QString strTitle = objGlobal->AppTitle();
        if (LogExists(fnDBFile)) {
            if (fConfirm &&
                objGlobal->EnMsgBox(
                    QStringLiteral("Reset application log?\r\n\r\nA backup will occour and current register will be emptied."),
                    strTitle, mb::YesNoWarning) == mb::IdNo)
                return false;
            // A failed backup leaves the log as it is.
            ok = BackupDB(false);
            if (ok)
                ok = DeleteDB(false);
            if (fConfirm && !ok)
                objGlobal->EnMsgBox(QStringLiteral("Impossible to reset the applications register correctly."),
                                    strTitle, mb::Warning);
        } else {
            objGlobal->EnMsgBox(NotExistText(fnDBFile), strTitle, mb::Warning);
        }
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("resetting application log"), ExceptionText(e));
        ok = false;
    }
    objGlobal->LogToFile(ok ? QStringLiteral("[***] Application log reset succesful [***]")
                            : QStringLiteral("[!] Application log reset failed [!]"));
    return ok;
}

void TDBApps::ChkAndFixDB()
{
    TWaitCursor cursor;
    try {
        if (!LogExists(fnDBFile))
            return;
        objGlobal->LogToFile(QStringLiteral("[>] Check DB integrity -->  ") + SizeText(fnDBFile));
        bool fHasNul = false;
        {
            QFile file(fnDBFile);
            if (!file.open(QIODevice::ReadOnly))
                RaiseDeviceError(file);
            fHasNul = dbrepair::HasNul(file);
        }
        // A clean log is never written.
        if (!fHasNul)
            return;
        BackupDB(false);
        {
            QFile in(fnDBFile);
            if (!in.open(QIODevice::ReadOnly))
                RaiseDeviceError(in);
            QSaveFile out(fnDBFile);
            if (!out.open(QIODevice::WriteOnly))
                RaiseDeviceError(out);
            dbrepair::CopyWithoutNul(in, out);
            // Closed before the new file takes its place.
            in.close();
            if (!out.commit())
                RaiseDeviceError(out);
        }
        objGlobal->LogToFile(QStringLiteral("[***FIXED***] Found DB integrity corruption - DB integrity fixed -->  ") +
                             SizeText(fnDBFile));
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("checking integrity of DB ") + fnDBFile, ExceptionText(e));
    }
}
