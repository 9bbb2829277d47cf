/*
 * Shows a blob field as a picture. load decodes the field's bytes into m_picture. showScaled
 * shrinks the picture to fit the label, keeping its proportions, and runs again on every resize. A
 * picture smaller than the label is shown at its own size.
 */
#include "platform/data/widgets/DBImage.h"

#include "platform/data/Field.h"

namespace vm {

DBImage::DBImage(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setMinimumSize(1, 1);
    connect(&m_link, &FieldLink::refresh, this, &DBImage::load);
}

void DBImage::load() {
    const Field* f = m_link.field();
    m_picture = QPixmap();
    if (f && !f->isNull())
        m_picture.loadFromData(f->asBytes());
    showScaled();
}

void DBImage::showScaled() {
    if (m_picture.isNull()) {
        clear();
        return;
    }
    setPixmap(m_picture.size().width() > width() || m_picture.size().height() > height()
                  ? m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                  : m_picture);
}

void DBImage::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showScaled();
}

} // namespace vm
