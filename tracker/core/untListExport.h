// The window-free part of the main window's list services: writing a list
// to a text file, the question for that file's name, and the removal of the
// selected rows of a list.
#pragma once

#include <QString>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class TDBApps;

namespace listexport {

// The text of one line, by its index from 0.
using LineFn = std::function<QString(qsizetype intIndex)>;

// Replaces strFileName with intCount lines made by fnLine one at a time:
// narrow text without byte-order mark, CR LF after every line. The file is
// written in chunks and changes only when every line is written; a failure
// throws platform::Error with the file's error text. No lines: an empty file.
void WriteLines(const QString& strFileName, qsizetype intCount, const LineFn& fnLine);

// Every row of model, in order, as db.MakeStringFromLVItem(row, "¤") makes it.
void WriteListRows(const QString& strFileName, const QAbstractItemModel& model, const TDBApps& db);

// title + " - " + today's date as YYYYMMDD.
QString DefaultLogFileName(const QString& strTitle);

// The save dialog for a list titled strTitle, starting in strInitPath, and the
// overwrite question; the name to write (with ".log" when it lacked it), or
// empty when the user gives none.
QString AskLogFileName(const QString& strTitle, const QString& strInitPath);

// Removes the selected rows of pView, after the question when fConfirm is set
// (a No removes nothing). One removal per block of neighbouring rows, the last
// block first. Gives the number of rows removed; throws platform::Error when
// the view has no model or the model refuses.
int RemoveSelectedRows(QAbstractItemView* pView, bool fConfirm);

} // namespace listexport
