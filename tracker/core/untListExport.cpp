#include "untListExport.h"

#include "untDBApps.h"
#include "untGlobal.h"

#include "platform/Error.h"
#include "platform/TextEncoding.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSaveFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace listexport {

namespace {

// Characters gathered before they are encoded and written: about 1 MiB of
// text, so a list of a million rows never becomes one text.
constexpr qsizetype kChunkChars = qsizetype(1) << 19;
const QString kCrLf = QStringLiteral("\r\n");
const QString kLogExt = QStringLiteral(".log");

void WriteChunk(QSaveFile& file, const QString& strChunk)
{
    const QByteArray bytes = platform::EncodeNarrow(strChunk);
    if (file.write(bytes) != bytes.size())
        throw platform::Error(file.errorString());
}

// The selected rows directly below the view's root as blocks of neighbouring
// rows (first, last), top down and merged.
std::vector<std::pair<int, int>> SelectedBlocks(const QAbstractItemView& view)
{
    std::vector<std::pair<int, int>> blocks;
    const QItemSelectionModel* pSelection = view.selectionModel();
    if (!pSelection)
        return blocks;
    for (const QItemSelectionRange& range : pSelection->selection()) {
        if (range.isValid() && range.parent() == view.rootIndex())
            blocks.emplace_back(range.top(), range.bottom());
    }
    std::sort(blocks.begin(), blocks.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& block : blocks) {
        if (!merged.empty() && block.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, block.second);
        else
            merged.push_back(block);
    }
    return merged;
}

} // namespace

void WriteLines(const QString& strFileName, qsizetype intCount, const LineFn& fnLine)
{
    // The target changes only at the commit; leaving early discards the rest.
    QSaveFile file(strFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::Error(file.errorString());
    QString strChunk;
    strChunk.reserve(kChunkChars + 1024);
    for (qsizetype i = 0; i < intCount; ++i) {
        strChunk += fnLine(i);
        strChunk += kCrLf;
        if (strChunk.size() >= kChunkChars) {
            WriteChunk(file, strChunk);
            strChunk.resize(0);
        }
    }
    if (!strChunk.isEmpty())
        WriteChunk(file, strChunk);
    if (!file.commit())
        throw platform::Error(file.errorString());
}

void WriteListRows(const QString& strFileName, const QAbstractItemModel& model, const TDBApps& db)
{
    const QString strSep(TDBApps::kFieldSep);
    WriteLines(strFileName, model.rowCount(),
               [&](qsizetype intRow) { return db.MakeStringFromLVItem(model.index(int(intRow), 0), strSep); });
}

QString DefaultLogFileName(const QString& strTitle)
{
    const QString strToday = objGlobal->Formats().FormatDate(objGlobal->Clock().Now().date());
    return strTitle + QStringLiteral(" - ") + QString::number(objGlobal->InvertDateToInt(strToday));
}

QString AskLogFileName(const QString& strTitle, const QString& strInitPath)
{
    QString strChosen = objGlobal->SaveFileDialog(QStringLiteral("Save") + strTitle,
                                                  QStringLiteral("Log file (*.log)|*.log"), QStringLiteral("*.log"),
                                                  strInitPath, DefaultLogFileName(strTitle));
    if (strChosen.isEmpty())
        return QString();
    if (txt::AsciiUpper(strChosen.right(4)) != txt::AsciiUpper(kLogExt))
        strChosen += kLogExt;
    // The question is about the file that will be written, extension included.
    if (QFileInfo::exists(strChosen) &&
        objGlobal->EnMsgBox(QStringLiteral("File ") + strChosen +
                                QStringLiteral("\" already exsists.Do you want to overwrite it?"),
                            QStringLiteral("Confirm overwriting"), mb::YesNoWarning) == mb::IdNo)
        return QString();
    return strChosen;
}

int RemoveSelectedRows(QAbstractItemView* pView, bool fConfirm)
{
    if (!pView || !pView->model())
        throw platform::Error(QStringLiteral("The list view has no model."));
    QAbstractItemModel& model = *pView->model();
    std::vector<std::pair<int, int>> blocks = SelectedBlocks(*pView);
    int intSelected = 0;
    for (const auto& block : blocks)
        intSelected += block.second - block.first + 1;
    if (intSelected == 0)
        return 0;
    if (fConfirm) {
        const TFrameworkTexts& texts = objGlobal->Texts();
        const QString strQuestion = intSelected == 1
                                        ? texts.strRemoveSelectedQ
                                        : texts.strDeleteQ1 + QString::number(intSelected) + texts.strDeleteQ2;
        if (objGlobal->EnMsgBox(strQuestion, texts.strConfirmRemoving, mb::YesNoQuestion) == mb::IdNo)
            return 0;
        // Timers run while the box is shown and may have changed the list.
        blocks = SelectedBlocks(*pView);
    }
    // Bottom up, so the blocks above keep their row numbers, and the last
    // rows of a long list leave in one step.
    int intRemoved = 0;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const int intCount = it->second - it->first + 1;
        if (!model.removeRows(it->first, intCount, pView->rootIndex()))
            throw platform::Error(QStringLiteral("The list does not let its rows be removed."));
        intRemoved += intCount;
    }
    return intRemoved;
}

} // namespace listexport
