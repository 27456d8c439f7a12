// Test doubles of the global object's services.
#pragma once

#include "MsgPresenter.h"
#include "QtPrinters.h"

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/SystemFolders.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace testing_support {

// Records every box; answers with scripted Windows codes.
class RecordingPresenter final : public IMsgPresenter {
public:
    struct Box {
        QString strText;
        QString strTitle;
        quint32 crdStyle;
    };
    struct Task {
        QWidget* pOwner;
        QString strTitle;
        QString strInstruction;
        QString strContent;
        int intIcon;
        int intButtons;
    };

    quint32 MessageBox(const QString& strText, const QString& strTitle, quint32 crdStyle) override;
    int TaskDialog(QWidget* hndOwner, const QString& strTitle, const QString& strInstruction,
                   const QString& strContent, int intIcon, int intButtons) override;

    QList<Box> boxes;
    QList<Task> tasks;
    // Answers given in order; when they run out, boxes answer 1 (OK) and task dialogs 1.
    QList<quint32> boxAnswers;
    QList<int> taskAnswers;
    // How many of the next calls raise an error instead of showing.
    int intFailures = 0;
    // Runs while a box is "shown", as timers would during a modal loop.
    std::function<void()> fnWhileShown;
};

// A clock that moves only when told.
class FixedClock final : public platform::IClock {
public:
    QDateTime Now() const override { return now; }
    quint32 TickCountMs() const override { return ticks; }

    QDateTime now = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30));
    quint32 ticks = 1000;
};

// Folders given by the test.
class FakeFolders final : public platform::ISystemFolders {
public:
    QString ProgramFile() const override { return strProgramFile; }
    std::optional<QString> ShellFolder(int intCsidl) const override;
    QString WindowsFolder() const override;
    QString SystemFolder() const override;
    QString TempFolder() const override { return strTemp; }
    QString HomeFolder() const override { return strHome; }

    QString strProgramFile;
    QMap<int, QString> shell;
    QString strWindows = QStringLiteral("/usr/bin");
    QString strSystem = QStringLiteral("/usr/lib");
    QString strTemp = QStringLiteral("/tmp");
    QString strHome = QStringLiteral("/home/user");
    bool fShellRaises = false;
};

// Registry values given by the test; key names are compared ignoring case.
class FakeRegistry final : public platform::IRegistry {
public:
    platform::RegRead ReadString(platform::RegRoot root, const QString& strKey,
                                 const QString& strName) const override;

    bool fKeysOpen = true;
    bool fValuesAreNotText = false;
    QMap<QString, QString> values; // "KEY\\Name" in upper case -> value
};

} // namespace testing_support

namespace testing_support {

// Hands every box to a recorder that the test owns, so the record outlives
// a global object that the code under test frees itself.
class ForwardingPresenter final : public IMsgPresenter {
public:
    explicit ForwardingPresenter(RecordingPresenter& target) : m_target(target) {}
    quint32 MessageBox(const QString& strText, const QString& strTitle, quint32 crdStyle) override
    {
        return m_target.MessageBox(strText, strTitle, crdStyle);
    }
    int TaskDialog(QWidget* hndOwner, const QString& strTitle, const QString& strInstruction,
                   const QString& strContent, int intIcon, int intButtons) override
    {
        return m_target.TaskDialog(hndOwner, strTitle, strInstruction, strContent, intIcon, intButtons);
    }

private:
    RecordingPresenter& m_target;
};

} // namespace testing_support

#include "FileDialogs.h"
#include "platform/Services.h"

namespace testing_support {

// Records every dialog request; answers with scripted choices (nothing: cancel).
class RecordingFileDialogs final : public IFileDialogs {
public:
    std::optional<QString> ChooseFile(const FileRequest& request) override
    {
        fileRequests.append(request);
        return fileChoices.isEmpty() ? std::nullopt : fileChoices.takeFirst();
    }
    std::optional<QString> ChooseFolder(QWidget* pParent, const QString& strTitle) override
    {
        folderParents.append(pParent);
        folderTitles.append(strTitle);
        return folderChoices.isEmpty() ? std::nullopt : folderChoices.takeFirst();
    }

    QList<FileRequest> fileRequests;
    QList<std::optional<QString>> fileChoices;
    QList<QWidget*> folderParents;
    QStringList folderTitles;
    QList<std::optional<QString>> folderChoices;
};

// Records every address handed to the desktop.
class RecordingUrlOpener final : public platform::IUrlOpener {
public:
    bool Open(const QString& strUrl) override
    {
        urls.append(strUrl);
        return fResult;
    }
    QStringList urls;
    bool fResult = true;
};

// A connection test that answers as told and counts the questions.
class ScriptedConnectivity final : public platform::IConnectivity {
public:
    bool IsConnected() override
    {
        ++intAsked;
        return fConnected;
    }
    bool fConnected = true;
    int intAsked = 0;
};

// Records every command line; starts nothing.
class RecordingLauncher final : public platform::IProcessLauncher {
public:
    platform::LaunchResult Start(const QString& strCommandLine, int intShow,
                                 const platform::EnvironmentAdditions& env) override
    {
        commandLines.append(strCommandLine);
        shows.append(intShow);
        environments.append(env);
        return result;
    }
    platform::LaunchResult StartAndWait(const QString& strCommandLine) override
    {
        waitedCommandLines.append(strCommandLine);
        return result;
    }
    QStringList commandLines;
    QList<int> shows;
    QList<platform::EnvironmentAdditions> environments;
    QStringList waitedCommandLines;
    platform::LaunchResult result{true, 0, 0};
};

// Forwarders, so that a record outlives a global object freed by the code under test.
class ForwardingFileDialogs final : public IFileDialogs {
public:
    explicit ForwardingFileDialogs(IFileDialogs& target) : m_target(target) {}
    std::optional<QString> ChooseFile(const FileRequest& r) override { return m_target.ChooseFile(r); }
    std::optional<QString> ChooseFolder(QWidget* p, const QString& t) override { return m_target.ChooseFolder(p, t); }

private:
    IFileDialogs& m_target;
};

class ForwardingUrlOpener final : public platform::IUrlOpener {
public:
    explicit ForwardingUrlOpener(platform::IUrlOpener& target) : m_target(target) {}
    bool Open(const QString& strUrl) override { return m_target.Open(strUrl); }

private:
    platform::IUrlOpener& m_target;
};

class ForwardingLauncher final : public platform::IProcessLauncher {
public:
    explicit ForwardingLauncher(platform::IProcessLauncher& target) : m_target(target) {}
    platform::LaunchResult Start(const QString& s, int i, const platform::EnvironmentAdditions& e) override
    {
        return m_target.Start(s, i, e);
    }
    platform::LaunchResult StartAndWait(const QString& s) override { return m_target.StartAndWait(s); }

private:
    platform::IProcessLauncher& m_target;
};

} // namespace testing_support
