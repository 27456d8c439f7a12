// The application log DBAppReg.dat: its lines in memory, the log list that
// shows them, new entries, and the records of the statistics.
#pragma once

#include "untGlobalBase.h"
#include "untLogLines.h"

#include <QDate>
#include <QPersistentModelIndex>
#include <QString>
#include <QTime>

#include <memory>

class QWidget;
class TLogListModel;

class TDBApps {
public:
    static inline const QString kLockText = QStringLiteral("User log-off or session locked [monitoring deactivated]");
    static inline const QString kUnlockText = QStringLiteral("User log-on or session unlocked [monitoring restored]");
    static constexpr QChar kFieldSep = u'\u00A4';

    TDBApps(QString fnFileName, TLogListModel* lvAppDBLog);
    ~TDBApps();

    // A row of any list as one line: its caption and sub-items joined by strSepChar.
    QString MakeStringFromLVItem(const QModelIndex& liItem, const QString& strSepChar) const;
    bool SaveApp(QString strAppData);
    qint32 GetLogAppIcon(QString strAppCaption, QString strAppFile, bool fFilterByCaption, bool fFilterByFile);
    // Appends a new open row to the log list; an invalid index when none was added.
    QModelIndex AddToLogList(QString strActiveCaption, QString fnActiveApp, QDate datDate, QTime timTime,
                             bool fForceNoTime);
    QString GetAppDataToken(const TDynArrStr& dynDBAppTokens, bool fAppExe, bool fPath, bool fCaption, bool fDate,
                            bool fStartTime, bool fSecs, bool fDuration);
    bool ChkDateFilter(QString strDateToCheck, bool fToday, bool fYesterday, bool fWeek, bool fMonth, bool fYear,
                       bool fAll, QDate& datDate, bool& fFlagAppChecked);
    void LoadDBToLogList(QWidget* frmParent, qint32 intMaxItems);
    qint32 LoadArrFromDB(TDynArrStrAppData& dynApps, bool fToday, bool fYesterday, bool fWeek, bool fMonth,
                         bool fYear, bool fAll);

    // Backup, reset, deletion and repair of the whole file (untDBAppsMaint.cpp).
    bool BackupDB(bool fConfirm);
    bool DeleteDB(bool fConfirm);
    bool ResetDB(bool fConfirm);
    void ChkAndFixDB();

    qint32 TotApps() const;
    QString DBFileName() const { return fnDBFile; }
    bool Loading() const { return fLoading; }
    TLogListModel* DBLogList() const { return lvDBLog; }
    // The lines in memory.
    const TLogLines* Lines() const { return slDBApps.get(); }

private:
    class TRecordMaker;

    std::unique_ptr<TLogLines> slDBApps;
    TLogListModel* lvDBLog;
    QString fnDBFile;
    bool fLoading = false;
};
