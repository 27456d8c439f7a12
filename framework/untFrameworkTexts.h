// Texts that the shared framework operations show. Each program has its own
// table: Hourvane's is English, the updater's Italian.
#pragma once

#include <QString>

struct TFrameworkTexts {
    QString strMainMsg;               // opening sentence of every error report
    QString strShowingMsgBox;         // phrase of the message boxes
    // task-dialog headings by icon code
    QString strHeadNone, strHeadInfo, strHeadWarning, strHeadError, strHeadQuestion;
    QString strHeadQuestionUac, strHeadErrorUac, strHeadOkUac, strHeadWarningUac;
    // version reader
    QString strCreatingObject, strSearchingVersion;
    // special folders
    QString strSearchingCommon, strSearchingPrograms, strSearchingSystem, strSearchingWindows;
    QString strSearchingShellFolder, strSearchingTemp;
    QString strProgramsFallback, strCommonSubFolder;
    // text helpers
    QString strSplittingLine, strSearchingChar, strSearchingSubstr, strCountingSubstr, strCountingSubstrIn;
    QString strFirstUp, strProperCase, strNoReturns, strNoString, strReplacing, strBackSlashes;
    QString strFinalBackSlashes, strSplittingEntry;
    QString strPercent, strFormattingNumber, strConvertingNumber;
    QString strInvertingDate, strFormattingTime, strFmtTime, strStrTimeToStr;
    QString strBoolToYesNo, strYesNoToBool, strUpdatingArray;
    QString strYes, strNo;
    // file helpers
    QString strCreatingFolder, strExtractingName;
    QString strCheckingExists, strSearchingIn, strOfFilesWithExt, strSavingText, strLoadingText;
    QString strCopyingFolder, strIntoFolder, strCopyingFile, strFileSize, strFolderSize, strLastAccess;
    QString strFreeSpace, strTotSpace, strDelTree, strFileDateTime, strTimeStamp, strDeletingFile;
    QString strUniqueName, strLegalName, strLegalPath, strCleanNul;
    QString strOverwriteTitle, strOverwrite1, strOverwrite2;
    QString strMakeFolderFail, strMakeFolderTitle, strMakeFolderQ;
    // starting other programs
    QString strExecuting;
    // dialogs, mail and web
    QString strFileDialog, strOpenDialog, strSaveDialog, strTextToEMail, strEMailToText, strSendingEMail;
    QString strOpeningBrowser, strBrowseFolders;
    // lists, trees, icons and controls
    QString strInsertingItem, strSearchingItem, strRemovingItem, strRemoveItemQ, strConfirmRemoving;
    QString strRemovingItems, strRemoveSelectedQ, strDeleteQ1, strDeleteQ2, strSearchingString;
    // headings of the removal questions, where the program's box has one
    QString strRemoveOneHead, strRemoveManyHead;
    QString strSelectLast, strSelectLastFast, strDeselectAll, strSysIcons, strFullPathNodes, strNodeCalled;
    QString strIconOfFile, strIconForApp, strProgBar, strDateTime, strImageDown, strImageUp, strOnTop;
    QString strGradient;
    // windows
    QString strSettingFont, strCentering, strSearchingForms, strClosingApp, strExitQ, strExitFrom;
    // the last guard around the event handlers
    QString strHandlingEvent;
};

// Hourvane's table.
const TFrameworkTexts& HourvaneTexts();
