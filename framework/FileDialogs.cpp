// The file and folder choosers on Qt's own dialogs, which behave the same on
// every desktop: a typed name of a missing file comes back, and nothing asks
// about overwriting (the callers do).
#include "FileDialogs.h"

#include "untGlobalBase.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Patterns in the Windows form ("*.txt;*.log") as a list; "*.*" means every
// file there, including names without a dot.
QStringList PatternList(const QString& strPatterns)
{
    static const QRegularExpression reSeparators(QStringLiteral("[;\\s]+"));
    QStringList slPatterns = strPatterns.split(reSeparators, Qt::SkipEmptyParts);
    for (QString& strPattern : slPatterns) {
        if (strPattern == QLatin1String("*.*"))
            strPattern = QStringLiteral("*");
    }
    return slPatterns;
}

// "Description (patterns)" as Qt reads it; a description that already ends
// with its patterns in brackets does not show them twice.
QString NameFilter(const QString& strDescription, const QString& strPatterns)
{
    static const QRegularExpression reTrailer(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    const QStringList slPatterns = PatternList(strPatterns);
    QString strText = strDescription.trimmed();
    const QRegularExpressionMatch match = reTrailer.match(strText);
    if (match.hasMatch() &&
        PatternList(match.captured(2)).join(u' ').compare(slPatterns.join(u' '), Qt::CaseInsensitive) == 0)
        strText = match.captured(1).trimmed();
    return strText + QStringLiteral(" (") + slPatterns.join(u' ') + u')';
}

// The default extension as the callers give it ("*.log", ".log" or "log") as a suffix.
QString Suffix(const QString& strDefExt)
{
    qsizetype start = 0;
    while (start < strDefExt.size() && (strDefExt[start] == u'*' || strDefExt[start] == u'.'))
        ++start;
    const QString strSuffix = strDefExt.mid(start);
    return strSuffix.contains(u'*') || strSuffix.contains(u'?') ? QString() : strSuffix;
}

// Centres the folder chooser as the folder browser's start message does.
class CentreOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Show) {
            if (auto* pWidget = qobject_cast<QWidget*>(pWatched))
                TGlobalBase::BrowseDlgCallback(pWidget, 1);
        }
        return false;
    }
};

class WidgetFileDialogs final : public IFileDialogs {
public:
    std::optional<QString> ChooseFile(const FileRequest& request) override
    {
        QFileDialog dlg(request.pParent, request.strTitle);
        TGlobalBase::KeepOnTopIfAsked(&dlg);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(request.fOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        const QString strSuffix = Suffix(request.strDefExt);
        // An open dialog adds the suffix only below, so that an existing file
        // without extension (most programs here) can still be chosen.
        if (!request.fOpen) {
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
            dlg.setDefaultSuffix(strSuffix);
        }
        QStringList slNameFilters;
        for (qsizetype i = 0; i + 1 < request.slFilters.size(); i += 2)
            slNameFilters << NameFilter(request.slFilters[i], request.slFilters[i + 1]);
        if (!slNameFilters.isEmpty())
            dlg.setNameFilters(slNameFilters);
        if (!request.strInitialDir.isEmpty())
            dlg.setDirectory(request.strInitialDir);
        if (!request.strFileName.isEmpty())
            dlg.selectFile(request.strFileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        QString strChosen = dlg.selectedFiles().constFirst();
        if (request.fOpen && !strSuffix.isEmpty() && !QFileInfo::exists(strChosen) &&
            !QFileInfo(strChosen).fileName().contains(u'.'))
            strChosen += u'.' + strSuffix;
        return strChosen;
    }

    std::optional<QString> ChooseFolder(QWidget* pParent, const QString& strTitle) override
    {
        CentreOnShow centre;
        QFileDialog dlg(pParent, strTitle);
        TGlobalBase::KeepOnTopIfAsked(&dlg);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        dlg.installEventFilter(&centre);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        return dlg.selectedFiles().constFirst();
    }
};

} // namespace

std::unique_ptr<IFileDialogs> CreateWidgetFileDialogs()
{
    return std::make_unique<WidgetFileDialogs>();
}
