#pragma once

#include <QLineEdit>

class QToolButton;

namespace vm {

// A line edit with a "…" button inside its right edge (a folder or file to choose). The button works also
// when the edit is read-only: the value is then only chosen, never typed.
class ButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget* parent = nullptr);

    QToolButton* button() const { return m_button; }

Q_SIGNALS:
    void buttonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Alt+Down presses the button: it takes no focus of its own.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeButton();

    QToolButton* m_button = nullptr;
};

} // namespace vm
