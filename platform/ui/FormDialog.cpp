/*
 * Base dialog whose size and position are settled on the first show. setClientSize and setSizeable
 * only record state; setVisible then hands the font size down, fixes the size from the client
 * size, the layout or the current size, creates the native window and centres it. A font change on
 * an open fixed dialog with a client size refits it.
 */
#include "platform/ui/FormDialog.h"

#include "platform/ui/Centring.h"
#include "platform/ui/FontSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <stdexcept>

namespace vm {

namespace {

constexpr Qt::WindowFlags FixedFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags SizeableFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;

} // namespace

FormDialog::FormDialog(QWidget* parent, const FontHook& applyFontSize) : QDialog(parent) {
    // Checked before the flags and the hook, so no parentless dialog is ever set up.
    if (!parent)
        throw std::invalid_argument("FormDialog needs a parent window");
    setWindowFlags(FixedFlags);
    if (applyFontSize)
        applyFontSize(this);
}

void FormDialog::setClientSize(int width, int height) {
    m_clientSizeSet = true;
    m_clientSize = QSize(width, height);
    // A sizeable dialog takes the size as a start; a fixed one is fixed to it at once.
    if (m_sizeable)
        resize(width, height);
    else
        fitClientSize();
}

void FormDialog::fitClientSize() {
    QSize size = m_clientSize;
    // The designed size holds the design's font; a larger one needs more room than the layout can squeeze out.
    QLayout* box = layout();
    // expandedTo keeps the larger of each dimension: a 300x200 client size with a 12-point font
    // and a layout needing 320x180 becomes 320x200.
    if (box && font().pointSizeF() > DesignFontPoints)
        size = size.expandedTo(box->totalMinimumSize());
    setFixedSize(size);
}

void FormDialog::setSizeable(bool on) {
    m_sizeable = on;
    setWindowFlags(on ? SizeableFlags : FixedFlags);
    if (on) {
        // Lifting the limits undoes a fixed size set while the dialog was still fixed.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void FormDialog::createButtons(const QString& okText, const QString& cancelText) {
    // A second call keeps the first buttons and their texts.
    if (m_ok)
        return;
    m_ok = new QPushButton(okText, this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(cancelText, this);
    connect(m_ok, &QPushButton::clicked, this, &FormDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &FormDialog::reject);
}

QHBoxLayout* FormDialog::buttonRow(Qt::Alignment alignment) {
    createButtons();
    auto* row = new QHBoxLayout;
    // Right puts the stretch before the buttons, Left after, HCenter on both sides; with none of
    // these bits the row has no stretch.
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter))
        row->addStretch();
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    if (alignment & (Qt::AlignLeft | Qt::AlignHCenter))
        row->addStretch();
    return row;
}

void FormDialog::setVisible(bool visible) {
    // m_placed makes sizing and centring run on the first show only; later shows keep the size and
    // position.
    if (visible && !m_placed) {
        // The size set in the constructor reaches the controls made after it.
        handDownFontSize(this);
        fixSize();
        place();
        m_placed = true;
    }
    QDialog::setVisible(visible);
}

void FormDialog::fixSize() {
    if (m_sizeable) {
        // Without a client size, a sizeable dialog takes its size hint; with one, the size from
        // setClientSize stands.
        if (!m_clientSizeSet)
            adjustSize();
        return;
    }
    if (m_clientSizeSet) {
        fitClientSize();
        return;
    }
    if (QLayout* box = layout()) {
        // The layout then pins the dialog to its size hint and refits it as the contents change.
        box->setSizeConstraint(QLayout::SetFixedSize);
        box->activate();
    } else {
        // Without a layout, the current size is frozen.
        setFixedSize(size());
    }
}

void FormDialog::place() {
    // The native window first, so its frame counts in the size that is centred.
    create();
    if (m_placement == Placement::ParentCentre)
        centreOver(this, parentWidget());
    else
        centreOnDesktop(this, parentWidget());
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // A hidden or disabled Cancel falls back to reject().
        if (m_cancel && m_cancel->isVisible() && m_cancel->isEnabled())
            m_cancel->click();
        else
            reject();
        // Accepted so the key does not travel on to the parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A font size set on the open dialog: before it opens, showing it hands the size down and fits.
    if (event->type() == QEvent::FontChange && m_placed && !m_sizeable && m_clientSizeSet) {
        handDownFontSize(this);
        fitClientSize();
    }
}

} // namespace vm
