#pragma once

#include "platform/data/Connection.h"
#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/data/QueryResult.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace vm {

// A query dataset: opening a statement reads all its rows into memory; one row is current. Editing works on the
// current row (edit) or a new one (append/insert); post writes the one table of the statement by its key with
// bound values and reads the new key back; moving the cursor posts a pending change first. Failures throw DbError
// (a failed post keeps the row in its edit or insert state).
//
// Calculated fields are filled by the slots of calcFields(), which read the row's fields and set the calculated
// ones; lookup fields take their value from another dataset by key. Both are defined before open and kept across
// reopening, as are data fields whose names stay.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { NoLocateOptions = 0, CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    Connection* connection() const { return m_connection; }
    void setConnection(Connection* connection) { m_connection = connection; }
    QString sql() const { return m_sql; }
    // Setting the statement closes the dataset and forgets the parameters.
    void setSql(const QString& sql);
    // Named parameters of the statement (":Name" in the text, given here without the colon).
    void setParameter(const QString& name, const QVariant& value);

    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    // Runs the statement without reading rows; returns the rows it changed.
    qint64 execSql();

    // Defined before open.
    Field* addCalculatedField(const QString& name, FieldType type, int size = 0);
    Field* addLookupField(const QString& name, FieldType type, const QString& keyFields, Dataset* lookupDataset,
                          const QString& lookupKeyFields, const QString& lookupResultField, int size = 0);

    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int index) const { return m_fields[size_t(index)].get(); }
    Field* findField(const QString& name) const;
    // Throws DbError when there is no such field.
    Field* fieldByName(const QString& name) const;
    QStringList fieldNames() const;

    State state() const { return m_state; }
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    // 1-based number of the current row; -1 for a row being inserted.
    int recNo() const;
    void setRecNo(int recNo);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool locate(const QString& keyFields, const QVariantList& values, LocateOptions options = NoLocateOptions);
    // The resultField of the first row whose keyFields equal the values; the cursor does not move.
    QVariant lookup(const QString& keyFields, const QVariantList& values, const QString& resultField) const;

    void edit();
    void append();
    void insert();
    void post();
    void cancel();
    void deleteRecord();
    bool isModified() const { return m_modified; }
    // Whether post reads an inserted row back (the defaults the database filled in). Off, the row keeps the values
    // posted and the new key: for runs of many inserts into a table whose defaults nobody waits for.
    void setReadBackInserts(bool on) { m_readBackInserts = on; }
    bool readBackInserts() const { return m_readBackInserts; }

    // While disabled, data-aware controls are not refreshed; enabling again refreshes them once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    // The current row when the controls were last disabled: enabling them tells whether the cursor moved meanwhile.
    int currentRowWhenDisabled() const { return m_rowWhenDisabled; }

    // Value of a field in any row (0-based), without moving; the grid model reads rows this way.
    QVariant valueAt(int row, int fieldIndex) const;
    // Rows a view shows: recordCount() plus a row being inserted.
    int rowCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_current; }

    // The statements post and delete run for the one table they write.
    struct Statement {
        QString sql;
        SqlParams params;
    };
    static Statement insertStatement(const QString& table, const QStringList& columns, const QVariantList& values);
    static Statement updateStatement(const QString& table, const QStringList& columns, const QVariantList& values,
                                     const QStringList& whereColumns, const QVariantList& whereValues);
    static Statement deleteStatement(const QString& table, const QStringList& whereColumns,
                                     const QVariantList& whereValues);

signals:
    void afterOpen();
    void afterClose();
    void afterScroll();
    void afterPost();
    void afterCancel();
    void afterDelete();
    void stateChanged();
    void fieldChanged(vm::Field* field);
    void calcFields(vm::Dataset* dataset);
    // For views: the whole row set changes around these two; a row added, removed or changed in place.
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void controlsRefresh();

protected:
    // Where rows come from and where changes go; MemData keeps them in memory only.
    virtual QueryResult fetch();
    virtual QVariant applyInsert(const QString& table, const QStringList& columns, const QVariantList& values,
                                 const Field* keyField);
    virtual void applyUpdate(const QString& table, const QStringList& columns, const QVariantList& values,
                             const QStringList& whereColumns, const QVariantList& whereValues);
    virtual void applyDelete(const QString& table, const QStringList& whereColumns, const QVariantList& whereValues);
    // The row as the database holds it after an insert (defaults filled in); empty when unknown.
    virtual QueryResult refetch(const QString& table, const QStringList& columns, const QString& keyColumn,
                                const QVariant& key);

private:
    // The new empty row of append and insert, at position at, in insert state.
    void insertBlankRow(int at);
    friend class Field;

    QVariant fieldValue(const Field* f) const;
    void setFieldValue(Field* f, const QVariant& value);
    QVariant storedValue(int row, int column) const;
    QVariant calculatedValue(int row, const Field* f) const;
    QVariant computeValue(int row, const Field* f) const;
    void calculationFailed(const Field* f, const QString& message) const;
    std::vector<QVariant> decodeRow(int row) const;
    QByteArray encodeRow(const std::vector<QVariant>& values) const;
    void buildFields(const QList<ColumnInfo>& columns);
    void checkActive() const;
    void checkBrowseMode();
    void setState(State state);
    void moveTo(int row);
    void changed();
    void writeWhere(const QString& table, QStringList* columns, QVariantList* values) const;
    QString writeTable() const;
    bool usesBuffer(int row) const;
    int rowNumber(int row) const;
    void invalidate();
    void scrolled();
    QList<Field*> fieldList(const QString& names) const;
    const QHash<QString, int>& lookupIndex(const QString& keyFields) const;

    QPointer<Connection> m_connection;
    QString m_sql;
    SqlParams m_params;
    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    QList<ColumnInfo> m_columns;
    std::vector<QByteArray> m_rows;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_pendingRow = false; // m_rows[m_current] is the placeholder of a row being inserted
    std::vector<QVariant> m_buffer;
    std::vector<bool> m_assigned; // columns given a value since insert began
    int m_disableCount = 0;
    int m_rowWhenDisabled = -1;
    bool m_readBackInserts = true;
    QByteArray m_blankRow;
    qsizetype m_blankRowColumns = -1;
    // The text of the last INSERT, for the table and columns it names.
    QString m_insertTable;
    QStringList m_insertColumns;
    QString m_insertSql;
    // The lists an insert is built in, kept empty from row to row so a long run of posts allocates them once.
    QStringList m_postColumns;
    QVariantList m_postValues;
    SqlParams m_insertParams;
    bool m_refreshPending = false;
    int m_calcCount = 0;
    // Filled while a row's calculated fields are computed.
    mutable int m_calcRow = -1;
    mutable std::vector<QVariant>* m_calcTarget = nullptr;
    mutable QHash<int, std::vector<QVariant>> m_calcCache;
    mutable QHash<QString, QHash<QString, int>> m_lookupIndexes;
    mutable QSet<QString> m_loggedFailures;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)

// After a write the database took back: reads the dataset again (a row being edited dropped), so it shows what the
// database holds, and gives the error to report: prefix and the failure's text, the reload's own error on a line
// of its own when the reload fails too, the failure's details kept.
DbError reloadAfterFailure(Dataset& dataset, const std::exception& failure, const QString& prefix = QString());

} // namespace vm
