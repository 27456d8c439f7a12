// File and folder choosers. The real ones use Qt's dialogs; tests put a
// recorder with scripted choices in their place.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

class IFileDialogs {
public:
    struct FileRequest {
        QWidget* pParent = nullptr;
        bool fOpen = true;
        QString strTitle;
        QString strInitialDir;   // empty: the dialog's own choice
        QString strDefExt;       // appended to a typed name without extension
        QString strFileName;     // the name shown first
        QStringList slFilters;   // description and pattern, alternating
    };
    virtual ~IFileDialogs() = default;
    // The chosen path; nothing when the user cancels. No question about overwriting.
    virtual std::optional<QString> ChooseFile(const FileRequest& request) = 0;
    // The chosen folder; nothing when the user cancels.
    virtual std::optional<QString> ChooseFolder(QWidget* pParent, const QString& strTitle) = 0;
};

std::unique_ptr<IFileDialogs> CreateWidgetFileDialogs();

namespace dialogs {
// A filter text "Description|pattern|..." as the list the Windows dialogs
// read: every "|" a NUL, two NULs at the end.
QString FilterList(const QString& strFilter);
// The description and pattern pairs of such a list.
QStringList FilterPairs(const QString& strList);
} // namespace dialogs
