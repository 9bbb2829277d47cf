#pragma once

#include "platform/data/FieldLink.h"

#include <QLabel>

namespace vm {

class DataSource;

// Shows the picture held in a blob field, scaled into the control keeping its proportions.
class DBImage : public QLabel {
    Q_OBJECT
public:
    explicit DBImage(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink* link() { return &m_link; }
    // The picture as read from the field (null when the field is empty or holds no picture).
    QPixmap picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void showScaled();

    FieldLink m_link;
    QPixmap m_picture;
};

} // namespace vm
