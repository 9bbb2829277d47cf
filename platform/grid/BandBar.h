#pragma once

#include <QWidget>

namespace vm {

// The band header above a band's column headers.
class BandBar : public QWidget {
    Q_OBJECT
public:
    explicit BandBar(QWidget* parent = nullptr);
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

} // namespace vm
