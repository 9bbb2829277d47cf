#pragma once

#include "platform/data/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace vm {

// A dataset as a table for grids: one column per field (calculated and lookup fields included), one row per row of
// the dataset, a row being inserted included. Display text is the field's text; the edit role gives the typed
// value (null for NULL). The model follows the dataset's opening, scrolling, editing, inserting and deleting.
//
// While the dataset's controls are disabled the views hear of no row one by one: rows appended, posted, deleted or
// changed are held back, and enabling the controls announces them once: as a reset when rows came or went, else as
// one change of every row. Just before that reset rowsRemapped tells where each row the views knew went, so a view
// can keep its selection on its records, and the dataset's current row, which the view takes as its own as a
// data-aware control does. When no row came or went, enabling the controls ends with currentRowChanged if the
// dataset was read again meanwhile (a list opened while they were disabled shows its current row as one opened
// with them enabled does) or if its cursor moved (the views' selection may stay); a cursor that stands where it
// stood leaves the views as the user left them.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // FieldNameRole is the role the grid reads field names with.
    enum Role { FieldNameRole = Qt::UserRole, IsNullRole };

    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    // The column of a field, -1 when there is none.
    int columnOf(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edit role on a data field: moves the dataset to the row (posting a pending change first), puts it into edit
    // state and sets the value. False, with the reason in lastError(), when the dataset refuses.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QString lastError() const { return m_lastError; }

signals:
    // The dataset's current row (0-based) after it moved, for views that follow it. keepSelection: the rows were
    // not read again, so a view whose selection holds the row may keep that selection.
    void currentRowChanged(int row, bool keepSelection = false);
    // Emitted before the reset that ends a hold: for each row the views knew, its row now (-1: deleted); and the
    // dataset's current row.
    void rowsRemapped(const QVector<int>& rowNow, int currentRow);
    // Rows were written (posted): a view that orders rows by their values places them again. row: the row written;
    // -1 for several rows (posted while the controls were disabled), which a view places all again. Not emitted
    // while a field is being typed, so a row does not jump about while it is edited.
    void rowsPosted(int row);

private:
    void rowChanged(int row);
    // Starts holding changes back, when a row comes or goes while the dataset's controls are disabled.
    bool holding();
    void release();

    QPointer<Dataset> m_dataset;
    QString m_lastError;
    bool m_holding = false;
    // While holding: the rows the views know, and for each row now the row it was when the hold began (-1 new).
    int m_heldRows = 0;
    QVector<int> m_origin;
    bool m_postedWhileDisabled = false;
    bool m_readWhileDisabled = false;
    // Whether the begin of the row being inserted or removed reached the views, so its end does too.
    bool m_announcing = false;
};

} // namespace vm
