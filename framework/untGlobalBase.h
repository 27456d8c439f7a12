// The part of the global object that both programs share: its services, the
// message boxes and the text, number, date and path helpers.
#pragma once

#include "MsgPresenter.h"
#include "untFrameworkTexts.h"

#include "platform/Clock.h"
#include "platform/LocaleFormats.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TSpecialPaths;
class TVersionInfo;
class TVistaFuncs;

using TDynArrStr = QList<QString>;
using TDynArrInt = QList<qint32>;

enum TQVMB_Icon { QVMB_ICON_INFO, QVMB_ICON_WARNING, QVMB_ICON_QUESTION, QVMB_ICON_ERROR };
enum TQVMB_Btns { QVMB_BTN_OK, QVMB_BTN_YESNO, QVMB_BTN_YESNOCANCEL };
enum TQVMB_Res { QVMB_RES_OK, QVMB_RES_CANCEL, QVMB_RES_RETRY, QVMB_RES_YES, QVMB_RES_NO, QVMB_RES_CLOSE };

// Message-box styles and answers in the Windows numbers the program uses.
namespace mb {
inline constexpr quint32 Error = 16;
inline constexpr quint32 YesNoQuestion = 36;
inline constexpr quint32 Warning = 48;
inline constexpr quint32 YesNoWarning = 52;
inline constexpr quint32 Information = 64;
inline constexpr quint32 IdOk = 1;
inline constexpr quint32 IdYes = 6;
inline constexpr quint32 IdNo = 7;
} // namespace mb

// The services the global object owns; tests replace them with doubles.
struct TServices {
    std::unique_ptr<IMsgPresenter> presenter;
    std::unique_ptr<platform::IClock> clock;
    std::unique_ptr<platform::ISystemFolders> folders;
    std::unique_ptr<platform::IRegistry> registry;
    std::optional<platform::LocaleFormats> formats;

    // The real services of this platform.
    static TServices Real();
};

class TGlobalBase {
public:
    TGlobalBase(TServices services, const TFrameworkTexts& texts);
    virtual ~TGlobalBase();
    TGlobalBase(const TGlobalBase&) = delete;
    TGlobalBase& operator=(const TGlobalBase&) = delete;

    // --- services ---
    IMsgPresenter& Presenter() { return *m_services.presenter; }
    platform::IClock& Clock() { return *m_services.clock; }
    platform::ISystemFolders& Folders() { return *m_services.folders; }
    platform::IRegistry& Registry() { return *m_services.registry; }
    const platform::LocaleFormats& Formats() const { return *m_services.formats; }
    void SetFormats(const platform::LocaleFormats& formats) { m_services.formats = formats; }
    const TFrameworkTexts& Texts() const { return m_texts; }
    // The application title: all per-user folders are named after it.
    QString AppTitle() const;

    // --- owned objects ---
    std::unique_ptr<TSpecialPaths> objSysPaths;
    std::unique_ptr<TVistaFuncs> objVistaFuncs;
    std::unique_ptr<TVersionInfo> objAppVer;
    QString fntSysFont;

    // --- error report and boxes ---
    virtual void MsgErrHandler(QString strCaller, QString strErrDescr, quint32 crdStyle, QString strMsgBefore,
                               QString strMsgAfter, QString strMainMsg) = 0;
    // The house form of a report: style 16 and the main message.
    void ReportError(const QString& strCaller, const QString& strErrDescr);
    quint32 EnMsgBox(QString strMsg, QString strTitle, quint32 crdStyle);
    qint32 EnMsgBox(QWidget* hndHandle, QString strMsg, QString strTitle, QString strDescr, qint32 intIcons,
                    qint32 intButtons);
    TQVMB_Res QVMsgBox(QString strMsg, QString strTitle, QString strDescr, TQVMB_Icon qviIcons, TQVMB_Btns qviBtns);
    bool AskConfirmYesNo(QString strMsg, QString strTitle);
    void DebugMsg(QString strMsg);
    virtual void InitGlobalVars();

    // --- text, number and date helpers ---
    QString SplitLine(QString strFullLine, qint32 intHalf, QChar chrSeparator, bool fTrimResult);
    QString SplitLine(QString strFullLine, qint32 intHalf, TDynArrStr& dynTokens, QChar chrSeparator,
                      bool fTrimResult);
    qint32 CharPosInStr(QChar chrToFind, QString strFullStr, quint32 intStart);
    qint32 StrPosInStr(QString strToFind, QString strFullStr, qint32 intStart);
    qint32 GetNumSubstrs(QString strFullStr, QString strToFind);
    QString FrstCaseUp(QString strString);
    QString ProperCase(QString strString);
    QString FormatNoReturns(QString strText);
    QString FormatNoString(QString strText, QString strNotAllowed);
    QString ReplaceString(QString strText, QString strOld, QString strNew);
    QString ReplaceBackSlashes(QString strSource, QString strNewPtrn);
    QString RemoveFinalBackSlashes(QString strPath);
    void SplitPathTokens(QString strFullPath, TDynArrStr& dynTokens);
    qint32 GetPercent(qint64 i64Max, qint64 i64Actual);
    QString GetBestSizeUnit(double reaBytes, bool fShowKBOnly);
    QString FmtIntNumber(qint32 intNumber);
    QString FmtCurrencyNumber(double curNumber);
    double FmtStrCurrToCurr(QString strFmtdCurr);
    qint64 ConvMBToB(qint64 i64Bytes);
    qint32 InvertDateToInt(QString strDate);
    QString FmtStrTimeToStr(QString strTime);
    QString FmtTime(QTime timTime);
    QString StrTimeToStr(QString strTime);
    QString BoolToYesNo(bool fBoolVar, bool fUppFstCase, bool fUppAllCase);
    bool YesNoToBool(QString strAnswer);
    void AddStringToArr(TDynArrStr& dynArr, QString strToAdd);
    void AddIntToArr(TDynArrInt& dynArr, qint32 intToAdd);
    quint32 StartTiming();
    quint32 StopTiming(quint32 crdStartMSecs);

    // --- file and folder helpers ---
    QString ExtractFileNameOnly(QString strFileName, bool fFrstCaseUp);
    bool MakeTreeFolder(QString strFullPath);

    // Runs fnBody; an exception is reported with the phrase and gives fnFallback().
    template <typename Body, typename Fallback>
    auto Guarded(const std::function<QString()>& fnPhrase, Fallback fnFallback, Body fnBody) -> decltype(fnBody());

protected:
    // Keeps error reports from nesting more than one level deep, and a
    // failing message log from logging its own failure.
    class ReportScope {
    public:
        explicit ReportScope(TGlobalBase& owner) : m_owner(owner) { ++m_owner.m_intReportDepth; }
        ~ReportScope() { --m_owner.m_intReportDepth; }
        ReportScope(const ReportScope&) = delete;
        ReportScope& operator=(const ReportScope&) = delete;
        int Depth() const { return m_owner.m_intReportDepth; }

    private:
        TGlobalBase& m_owner;
    };
    class WritingLogScope {
    public:
        explicit WritingLogScope(TGlobalBase& owner) : m_owner(owner), m_fBefore(owner.m_fWritingLog)
        {
            owner.m_fWritingLog = true;
        }
        ~WritingLogScope() { m_owner.m_fWritingLog = m_fBefore; }
        WritingLogScope(const WritingLogScope&) = delete;
        WritingLogScope& operator=(const WritingLogScope&) = delete;

    private:
        TGlobalBase& m_owner;
        bool m_fBefore;
    };
    // Around a modal box: reports raised by timers meanwhile are new reports.
    class ModalScope {
    public:
        explicit ModalScope(TGlobalBase& owner);
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        TGlobalBase& m_owner;
        int m_intDepth;
        bool m_fWritingLog;
    };
    int ReportDepth() const { return m_intReportDepth; }
    bool WritingLog() const { return m_fWritingLog; }

    qint32 intSearchIndex = 0;
    QString strToSearch;
    QString strAuxOriginalPath;

private:
    int m_intReportDepth = 0;
    bool m_fWritingLog = false;
    TServices m_services;
    const TFrameworkTexts& m_texts;
};

// The text of a caught error.
QString ExceptionText(const std::exception& e);

// The global object as the shared framework code reaches it.
TGlobalBase& GlobalBase();
bool HasGlobalBase();

// Text helpers that need no global object.
namespace txt {
// Removes every character up to U+0020 at both ends.
QString Trim(const QString& str);
// Only a to z and A to Z change case.
QString AsciiUpper(const QString& str);
QString AsciiLower(const QString& str);
// "\"" + str + "\""
QString Quoted(const QString& str);
} // namespace txt

template <typename Body, typename Fallback>
auto TGlobalBase::Guarded(const std::function<QString()>& fnPhrase, Fallback fnFallback, Body fnBody)
    -> decltype(fnBody())
{
    try {
        return fnBody();
    } catch (const std::exception& e) {
        ReportError(fnPhrase(), ExceptionText(e));
        return fnFallback();
    }
}
