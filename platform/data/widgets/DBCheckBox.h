#pragma once

#include "platform/data/FieldLink.h"

#include <QCheckBox>

namespace vm {

class DataSource;

// A field shown as checked when it holds valueChecked (by default 1 / True). Ticking (or any other change of the
// box) writes valueChecked or valueUnchecked.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    void setValueChecked(const QVariant& v) { m_checked = v; }
    void setValueUnchecked(const QVariant& v) { m_unchecked = v; }
    FieldLink* link() { return &m_link; }

private:
    void load();
    void toggledBox(bool checked);

    FieldLink m_link;
    QVariant m_checked = 1;
    QVariant m_unchecked = 0;
};

} // namespace vm
