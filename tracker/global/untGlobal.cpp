/*
 * Builds Hourvane's global object and shows its error boxes. The constructor creates the
 * special-folder finder, the helper functions, the version info and the settings in that order,
 * then runs InitGlobalVars. MsgErrHandler builds a titled box, logs the error once, and stops
 * reports raised from inside another report.
 */
#include "untGlobal.h"

#include "untAppVersion.h"
#include "untConfig.h"
#include "untSpecialPaths.h"
#include "untVistaFuncs.h"

TGlobal* objGlobal = nullptr;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

TGlobal::TGlobal(TServices services)
    : TGlobalBase(std::move(services), HourvaneTexts())
{
    // A throw skips the remaining steps, and the objects they would build stay null.
    try {
        objSysPaths = std::make_unique<TSpecialPaths>();
        objVistaFuncs = std::make_unique<TVistaFuncs>();
        objAppVer = std::make_unique<TVersionInfo>(Folders().ProgramFile());
        objAppConfig = std::make_unique<TConfig>();
        InitGlobalVars();
    } catch (const std::exception& e) {
        ReportError(QStringLiteral("initializing ") + AppTitle(), ExceptionText(e));
    }
}

TGlobal::~TGlobal()
{
    objAppConfig.reset();
    objAppVer.reset();
    objSysPaths.reset();
    objVistaFuncs.reset();
}

void TGlobal::MsgErrHandler(QString strCaller, QString strErrDescr, quint32 crdStyle, QString strMsgBefore,
                            QString strMsgAfter, QString strMainMsg)
{
    // A failure inside a nested report is not reported further.
    if (ReportDepth() >= 2)
        return;
    ReportScope report(*this);
    // A report made while another is in progress comes from the message log or
    // a box of that report: it shows its box without a log entry.
    const bool fLog = report.Depth() == 1 && !WritingLog();

    QString strTitle = AppTitle();
    try {
        // Any other style value leaves the bare title.
        if (crdStyle == 16)
            strTitle += QStringLiteral("- Critical error");
        else if (crdStyle == 48)
            strTitle += QStringLiteral("- Error");
        else if (crdStyle == 64)
            strTitle += QStringLiteral("- Warning");
        if (!strMsgBefore.isEmpty())
            strMsgBefore += kCrLf + kCrLf;
        if (!strMsgAfter.isEmpty())
            strMsgAfter = kCrLf + kCrLf + strMsgAfter;
        strErrDescr = txt::Trim(strErrDescr);
        // For example, " disk full " becomes "disk full." and "done." is unchanged.
        if (!strErrDescr.endsWith(u'.'))
            strErrDescr += u'.';
        // The box reads: the text before, a blank line, the main message, the caller and a colon,
        // a line break, the description, a blank line, then the text after.
        const QString strBox =
            strMsgBefore + strMainMsg + u' ' + strCaller + u':' + kCrLf + strErrDescr + strMsgAfter;
        if (fLog)
            LogToFile(QStringLiteral("[!!!] Critical error [!!!] --> ") + strCaller + QStringLiteral(": ") + strErrDescr);
        EnMsgBox(strBox, strTitle, crdStyle);
    } catch (const std::exception& e) {
        try {
            EnMsgBox(strMsgBefore + strMainMsg + u' ' + QStringLiteral("in global error handling routine") + u':' +
                         kCrLf + ExceptionText(e) + kCrLf + kCrLf + strMsgAfter,
                     strTitle, crdStyle);
        } catch (const std::exception&) {
        }
    }
}
