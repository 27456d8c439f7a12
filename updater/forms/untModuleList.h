// The rows of the module list: a caption, seven sub-items and an image index
// per row. The image gives the row's picture and its text colour.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

namespace vu {

class TModuleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The caption and the seven sub-items.
    static constexpr int kColumns = 8;
    // The row's image index, an int; -1 is no image.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    explicit TModuleListModel(QList<QIcon> ilImages, QObject* pParent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The alignment of a column's cells and caption.
    void SetColumnAlignment(int intColumn, Qt::Alignment alignment);

    // --- rows as the window and the comparison use them ---
    void Clear();
    QString Caption(int intRow) const;
    // Sub-item n is column n + 1.
    QString SubItem(int intRow, int intSubItem) const;
    void SetSubItem(int intRow, int intSubItem, const QString& strText);
    int ImageIndex(int intRow) const;
    void SetImageIndex(int intRow, int intImage);

    // The text colour of a row with this image; invalid for the window's own.
    static QVariant TextColour(int intImage);

private:
    struct TRow {
        QStringList slColumns{QStringList(kColumns)};
        int intImage = -1;
    };
    QList<TRow> m_rows;
    QList<QIcon> m_images;
    QStringList m_slCaptions{QStringList(kColumns)};
    QList<Qt::Alignment> m_alignments{QList<Qt::Alignment>(kColumns, Qt::AlignLeft | Qt::AlignVCenter)};
};

} // namespace vu
