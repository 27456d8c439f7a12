/*
 * Implements the scripted doubles. The presenter records boxes and dialogs and returns queued
 * answers or raises errors. The folders fake answers from a map keyed by csidl. The registry fake
 * reads values from a map keyed in upper case.
 */
#include "Doubles.h"

#include "platform/Error.h"

namespace testing_support {

quint32 RecordingPresenter::MessageBox(const QString& strText, const QString& strTitle, quint32 crdStyle)
{
    // A failure is used up before anything is recorded, so a failed call leaves no entry.
    // MessageBox and TaskDialog both draw on this one counter.
    if (intFailures > 0) {
        --intFailures;
        throw platform::Error(QStringLiteral("The box cannot be shown"));
    }
    boxes.append({strText, strTitle, crdStyle});
    // exchange clears the callback before running it, so it runs only once, and a box it shows
    // from inside does not run it again.
    if (fnWhileShown)
        std::exchange(fnWhileShown, nullptr)();
    return boxAnswers.isEmpty() ? 1u : boxAnswers.takeFirst();
}

int RecordingPresenter::TaskDialog(QWidget* hndOwner, const QString& strTitle, const QString& strInstruction,
                                   const QString& strContent, int intIcon, int intButtons)
{
    if (intFailures > 0) {
        --intFailures;
        throw platform::Error(QStringLiteral("The dialog cannot be shown"));
    }
    tasks.append({hndOwner, strTitle, strInstruction, strContent, intIcon, intButtons});
    if (fnWhileShown)
        std::exchange(fnWhileShown, nullptr)();
    return taskAnswers.isEmpty() ? 1 : taskAnswers.takeFirst();
}

std::optional<QString> FakeFolders::ShellFolder(int intCsidl) const
{
    if (fShellRaises)
        throw platform::Error(QStringLiteral("The shell is not answering"));
    // Checking contains first keeps an absent csidl (nullopt) apart from one mapped to an empty
    // string.
    if (!shell.contains(intCsidl))
        return std::nullopt;
    return shell.value(intCsidl);
}

QString FakeFolders::WindowsFolder() const
{
    return strWindows;
}

QString FakeFolders::SystemFolder() const
{
    return strSystem;
}

platform::RegRead FakeRegistry::ReadString(platform::RegRoot, const QString& strKey, const QString& strName) const
{
    if (fValuesAreNotText)
        throw platform::Error(QStringLiteral("Invalid data type for '%1'").arg(strName));
    platform::RegRead read;
    read.fKeyOpened = fKeysOpen;
    // Key and name are joined by a backslash and upper-cased: "Software\Foo" with "Path" looks up
    // "SOFTWARE\FOO\PATH", and a missing entry gives an empty string. With keys closed, strValue
    // keeps its default.
    if (fKeysOpen)
        read.strValue = values.value((strKey + u'\\' + strName).toUpper());
    return read;
}

} // namespace testing_support
