#pragma once

#include <QWidget>

class QLabel;

namespace client {

// The start-up picture shown while the main window and the data module are created.
class TFM_Splash : public QWidget {
    Q_OBJECT
public:
    explicit TFM_Splash(QWidget* parent = nullptr);

    QLabel* Lbl_Version = nullptr;
    QLabel* Lbl_Web = nullptr;

    static const QString WebAddress;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildVersionLabel();
    void buildWebLabel();
};

// Creates the splash, shows it and paints it at once.
void ShowSplash();
// Closes and frees it.
void CloseSplash();

} // namespace client
