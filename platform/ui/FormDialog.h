#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QHBoxLayout;
class QPushButton;

namespace vm {

// The base of every dialog of the programs: a parent window always (modal to the right window, gone with it),
// a fixed size, centred when first shown, the program's font size, OK and Cancel buttons, Esc for Cancel.
//
// A subclass builds its widgets in its constructor (with a layout or at fixed places), calls createButtons() and
// places okButton() and cancelButton() (or takes buttonRow()). OK accepts; a dialog with work to do on OK
// overrides accept() and calls FormDialog::accept() when it may close.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    // Where the dialog stands when it is first shown.
    enum class Placement { DesktopCentre, ParentCentre };

    // The program's font-size routine, run on the dialog (children created later take its font).
    using FontHook = std::function<void(QWidget*)>;

    inline static const QString OkText = QStringLiteral("确定");
    inline static const QString CancelText = QStringLiteral("取消");

    // Throws std::invalid_argument without a parent. The hook runs here, so a failure in it fails the creation.
    explicit FormDialog(QWidget* parent, const FontHook& applyFontSize = {});

    // A fixed client area of this size; without it the size is fixed to the layout's size when first shown. A larger
    // font than the design's grows the area as far as the layout needs, so no caption is cut.
    void setClientSize(int width, int height);
    // A sizeable window (a log or list window) instead of a fixed one.
    void setSizeable(bool on);
    bool isSizeable() const { return m_sizeable; }

    void setPlacement(Placement placement) { m_placement = placement; }
    Placement placement() const { return m_placement; }

    // Creates the two buttons (once): OK is the default button and accepts, Cancel rejects.
    void createButtons(const QString& okText = OkText, const QString& cancelText = CancelText);
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The two buttons in a row of their own, pushed to the right (or centred).
    QHBoxLayout* buttonRow(Qt::Alignment alignment = Qt::AlignRight);

    void setVisible(bool visible) override;

protected:
    // Esc clicks Cancel (so its handler runs), or rejects when there is no Cancel button.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fixSize();
    void fitClientSize();
    void place();

    Placement m_placement = Placement::DesktopCentre;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_sizeable = false;
    bool m_clientSizeSet = false;
    QSize m_clientSize;
    bool m_placed = false;
};

} // namespace vm
