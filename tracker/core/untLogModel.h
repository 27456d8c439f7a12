// The log list's model: rows that are lines of the log store (split when
// shown) and rows of the program's own (entries of this run, repaired
// lines). A million rows cost four bytes each.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QStringList>

#include <functional>
#include <vector>

class TLogLines;

class TLogListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;
    // The icon index of a row from its caption and program path.
    using IconIndexFn = std::function<qint32(const QString& strCaption, const QString& strFile)>;

    explicit TLogListModel(QObject* pParent = nullptr);

    void SetColumnTitles(const QStringList& slTitles);
    void SetIconIndexFn(IconIndexFn fn) { m_fnIconIndex = std::move(fn); }
    // Program icons have arrived: the rows ask for their icons again.
    void IconsArrived();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // A row's caption followed by its sub-items.
    QStringList RowCells(int intRow) const;
    // Appends a row of the program's own; returns its index.
    int AppendOwnRow(const QStringList& slCells);
    void SetCell(int intRow, int intColumn, const QString& strText);
    // Shows a new set of rows: store lines by index, or own rows (marked with kOwnRow).
    static constexpr quint32 kOwnRow = 0x80000000u;
    void ReplaceAll(const TLogLines* pLines, std::vector<quint32> rows, std::vector<QStringList> ownRows);
    void Clear();

    // The cells of a log line: field 1 trimmed, then the other fields as they are.
    static QStringList SplitLogLine(const QString& strLine);
    static constexpr int kDateColumn = 3;
    // The first row of the block of rows dated strDate (exact text) that ends
    // just before row intEnd; -1 when the row before intEnd is not of that date.
    int DayBlockStart(int intEnd, const QString& strDate) const;

private:
    QIcon IconOf(const QStringList& slCells) const;

    const TLogLines* m_pLines = nullptr;
    std::vector<quint32> m_rows;
    std::vector<QStringList> m_own;
    QStringList m_slTitles;
    IconIndexFn m_fnIconIndex;
    mutable QHash<QString, QIcon> m_icons;
};
