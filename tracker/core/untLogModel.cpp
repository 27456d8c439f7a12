#include "untLogModel.h"

#include "untLogLines.h"

#include "untGlobalBase.h"

#include "platform/Paths.h"

namespace {
constexpr QChar kFieldSep = u'\u00A4';
} // namespace

TLogListModel::TLogListModel(QObject* pParent)
    : QAbstractTableModel(pParent)
{
}

void TLogListModel::SetColumnTitles(const QStringList& slTitles)
{
    m_slTitles = slTitles;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

int TLogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TLogListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QStringList TLogListModel::SplitLogLine(const QString& strLine)
{
    // As the global field splitter gives them: a final empty field is no field.
    QStringList slCells = strLine.split(kFieldSep);
    if (slCells.size() > 1 && slCells.last().isEmpty())
        slCells.removeLast();
    slCells[0] = txt::Trim(slCells[0]);
    while (slCells.size() < kColumns)
        slCells.append(QString());
    return slCells;
}

QStringList TLogListModel::RowCells(int intRow) const
{
    if (intRow < 0 || size_t(intRow) >= m_rows.size())
        return {};
    const quint32 ref = m_rows[size_t(intRow)];
    if (ref & kOwnRow)
        return m_own[ref & ~kOwnRow];
    return SplitLogLine(m_pLines->Line(qsizetype(ref)));
}

QIcon TLogListModel::IconOf(const QStringList& slCells) const
{
    if (!m_fnIconIndex || !HasGlobalBase())
        return {};
    const QString strFile = slCells[1] + platform::kPathSep + slCells[0];
    const QString strKey = slCells[2] + u'\n' + strFile;
    auto it = m_icons.constFind(strKey);
    if (it == m_icons.constEnd())
        it = m_icons.insert(strKey, GlobalBase().SystemIcon(m_fnIconIndex(slCells[2], strFile)));
    return *it;
}

void TLogListModel::IconsArrived()
{
    m_icons.clear();
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

QVariant TLogListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size() || index.column() >= kColumns)
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 3 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && !(role == Qt::DecorationRole && index.column() == 0))
        return {};
    const QStringList slCells = RowCells(index.row());
    if (role == Qt::DecorationRole)
        return IconOf(slCells);
    return slCells.value(index.column());
}

QVariant TLogListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_slTitles.value(section);
    if (role == Qt::TextAlignmentRole)
        return section >= 3 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

bool TLogListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || size_t(row) + size_t(count) > m_rows.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    return true;
}

int TLogListModel::AppendOwnRow(const QStringList& slCells)
{
    const int intRow = int(m_rows.size());
    beginInsertRows(QModelIndex(), intRow, intRow);
    m_own.push_back(slCells);
    m_rows.push_back(kOwnRow | quint32(m_own.size() - 1));
    endInsertRows();
    return intRow;
}

void TLogListModel::SetCell(int intRow, int intColumn, const QString& strText)
{
    if (intRow < 0 || size_t(intRow) >= m_rows.size() || intColumn < 0)
        return;
    quint32& ref = m_rows[size_t(intRow)];
    if (!(ref & kOwnRow)) {
        m_own.push_back(RowCells(intRow));
        ref = kOwnRow | quint32(m_own.size() - 1);
    }
    QStringList& slCells = m_own[ref & ~kOwnRow];
    while (slCells.size() <= intColumn)
        slCells.append(QString());
    slCells[intColumn] = strText;
    emit dataChanged(index(intRow, intColumn), index(intRow, intColumn));
}

void TLogListModel::ReplaceAll(const TLogLines* pLines, std::vector<quint32> rows, std::vector<QStringList> ownRows)
{
    beginResetModel();
    m_pLines = pLines;
    m_rows = std::move(rows);
    m_own = std::move(ownRows);
    m_icons.clear();
    endResetModel();
}

void TLogListModel::Clear()
{
    ReplaceAll(m_pLines, {}, {});
}

int TLogListModel::DayBlockStart(int intEnd, const QString& strDate) const
{
    int intStart = -1;
    for (int r = qMin(intEnd, rowCount()) - 1; r >= 0; --r) {
        if (RowCells(r).value(kDateColumn) != strDate)
            break;
        intStart = r;
    }
    return intStart;
}
