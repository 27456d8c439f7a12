/*
 * Keeps the module list as a flat table for a QTreeView: each row holds kColumns strings and one
 * image index. data serves the cell text, the icon from the image list in column 0, a text colour
 * chosen from the image index, the alignment of each column and the raw index under
 * ImageIndexRole. The helpers Caption, SubItem, ImageIndex and their setters turn row and sub-item
 * numbers into model indexes and go through data and setData, so views get the same change signals
 * as edits made through the model interface.
 */
#include "untModuleList.h"

#include <QColor>

namespace vu {

TModuleListModel::TModuleListModel(QList<QIcon> ilImages, QObject* pParent)
    : QAbstractTableModel(pParent), m_images(std::move(ilImages))
{
}

int TModuleListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TModuleListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

// Images 2, 3 and 4 give red, blue and green; any other index gives an invalid value, and the view
// uses its default text colour.
QVariant TModuleListModel::TextColour(int intImage)
{
    switch (intImage) {
    case 2: return QColor(255, 0, 0);
    case 3: return QColor(0, 0, 255);
    case 4: return QColor(0, 128, 0);
    default: return QVariant();
    }
}

QVariant TModuleListModel::data(const QModelIndex& index, int role) const
{
    // An invalid or out-of-range index returns an invalid value, which the helpers turn into an
    // empty string or -1.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const TRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole: return row.slColumns[index.column()];
    case Qt::DecorationRole:
        // Column 0 only, and only for an index inside the image list; -1 or a larger index gives
        // no icon.
        if (index.column() == 0 && row.intImage >= 0 && row.intImage < m_images.size())
            return m_images[row.intImage];
        return QVariant();
    case Qt::ForegroundRole: return TextColour(row.intImage);
    case Qt::TextAlignmentRole: return QVariant::fromValue(m_alignments[index.column()]);
    case ImageIndexRole: return row.intImage;
    default: return QVariant();
    }
}

bool TModuleListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    TRow& row = m_rows[index.row()];
    // EditRole is accepted as well, though flags never let the user edit; the value is stored as a
    // string.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        row.slColumns[index.column()] = value.toString();
        emit dataChanged(index, index, {Qt::DisplayRole});
        return true;
    }
    if (role == ImageIndexRole) {
        row.intImage = value.toInt();
        // The image colours the whole row.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumns - 1),
                         {Qt::DecorationRole, Qt::ForegroundRole, ImageIndexRole});
        return true;
    }
    return false;
}

QVariant TModuleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_slCaptions[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignments[section]);
    return QVariant();
}

bool TModuleListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // Only display and edit roles change captions; the alignment lives in m_alignments.
    m_slCaptions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TModuleListModel::flags(const QModelIndex& index) const
{
    // Read-only rows.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

bool TModuleListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // row may equal the row count, which appends; each new row has kColumns empty strings and
    // image -1.
    if (parent.isValid() || row < 0 || row > m_rows.size() || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    m_rows.insert(row, count, TRow());
    endInsertRows();
    return true;
}

bool TModuleListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // The whole range must lie inside the rows: removing 2 rows from 4 rows at row 3 fails.
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_rows.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    return true;
}

void TModuleListModel::SetColumnAlignment(int intColumn, Qt::Alignment alignment)
{
    if (intColumn < 0 || intColumn >= kColumns)
        return;
    m_alignments[intColumn] = alignment;
    // The caption and every cell of the column are told to redraw with the new alignment.
    emit headerDataChanged(Qt::Horizontal, intColumn, intColumn);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, intColumn), index(int(m_rows.size()) - 1, intColumn), {Qt::TextAlignmentRole});
}

void TModuleListModel::Clear()
{
    // An empty list needs no reset.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString TModuleListModel::Caption(int intRow) const
{
    // Column 0; an out-of-range row gives an empty string.
    return data(index(intRow, 0)).toString();
}

QString TModuleListModel::SubItem(int intRow, int intSubItem) const
{
    // Sub-item 0 is column 1 and sub-item 6 is column 7; sub-item 7 falls outside the columns and
    // gives an empty string.
    return data(index(intRow, intSubItem + 1)).toString();
}

void TModuleListModel::SetSubItem(int intRow, int intSubItem, const QString& strText)
{
    setData(index(intRow, intSubItem + 1), strText, Qt::DisplayRole);
}

int TModuleListModel::ImageIndex(int intRow) const
{
    const QVariant image = data(index(intRow, 0), ImageIndexRole);
    // An out-of-range row gives an invalid value and so -1, the same as a row without an image.
    return image.isValid() ? image.toInt() : -1;
}

void TModuleListModel::SetImageIndex(int intRow, int intImage)
{
    // setData then signals the whole row, since the image sets its colour too.
    setData(index(intRow, 0), intImage, ImageIndexRole);
}

} // namespace vu
