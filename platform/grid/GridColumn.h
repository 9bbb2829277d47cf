#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <Qt>

namespace vm {

class DataGrid;

// One column of a DataGrid, bound to a field of the model by name. Setters go through the grid so the views
// follow at once.
class GridColumn {
public:
    enum class Sort { None, Up, Down };
    enum class Footer { None, Count, Sum };

    const QString& fieldName() const { return m_field; }
    int index() const { return m_index; }

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);
    int width() const { return m_width; }
    void setWidth(int width);
    // A visible column shows in the header unless it is grouped (then it shows in the group panel).
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    // A column that is not customizable is never offered by the column chooser.
    bool isCustomizable() const { return m_customizable; }
    void setCustomizable(bool on) { m_customizable = on; }
    bool isGroupingDisabled() const { return m_disableGrouping; }
    void setGroupingDisabled(bool on) { m_disableGrouping = on; }
    // Large objects (memos, pictures) are neither grouped nor sorted on.
    bool isBlob() const { return m_blob; }
    void setBlob(bool on) { m_blob = on; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // Shown as a check box: checked when the value's text equals onValue.
    bool isCheckBox() const { return !m_checkOn.isEmpty(); }
    void setCheckBox(const QString& onValue, const QString& offValue);
    const QString& checkOnValue() const { return m_checkOn; }
    const QString& checkOffValue() const { return m_checkOff; }

    // A drop-down of captions, its button always shown: the column shows the row's caption (a lookup field) and
    // a choice writes the caption's key into the row's keyField.
    struct LookupItem {
        QVariant key;
        QString caption;
    };
    void setLookup(const QString& keyField, const QList<LookupItem>& items);
    bool isLookup() const { return !m_lookupKeyField.isEmpty(); }
    const QString& lookupKeyField() const { return m_lookupKeyField; }
    const QList<LookupItem>& lookupItems() const { return m_lookupItems; }

    Sort sorted() const { return m_sort; }
    void setSorted(Sort sort);
    // Position in the grouping (0 outermost), -1 when the column is not grouped.
    int groupIndex() const { return m_groupIndex; }
    bool isGrouped() const { return m_groupIndex >= 0; }
    // In the left frozen band.
    bool isFrozen() const { return m_frozen; }

    // Footer summaries take effect at the grid's next summary computation (after a load, sort or grouping).
    Footer footerType() const { return m_footer; }
    void setFooterType(Footer footer);
    const QString& footerFormat() const { return m_footerFormat; }
    void setFooterFormat(const QString& format);

    // Shown in a header: visible and not grouped.
    bool isShown() const { return m_visible && m_groupIndex < 0; }

private:
    friend class DataGrid;
    GridColumn(DataGrid* grid, int index, QString field, QString caption, int width)
        : m_grid(grid), m_index(index), m_field(std::move(field)), m_caption(std::move(caption)), m_width(width) {}

    DataGrid* m_grid;
    int m_index;
    QString m_field;
    QString m_caption;
    int m_width;
    bool m_visible = true;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_customizable = true;
    bool m_disableGrouping = false;
    bool m_blob = false;
    bool m_readOnly = false;
    QString m_checkOn;
    QString m_checkOff;
    QString m_lookupKeyField;
    QList<LookupItem> m_lookupItems;
    Sort m_sort = Sort::None;
    int m_groupIndex = -1;
    bool m_frozen = false;
    Footer m_footer = Footer::None;
    QString m_footerFormat;
};

} // namespace vm
