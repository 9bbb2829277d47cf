/*
 * A label reading row n of m over a bar ranged 0 to m, with no close button; the constructor shows
 * row 0, and each setRow updates both and paints.
 */
#include "client/exchange/ImportProgress.h"

#include "client/core/U_Common.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace client {

TFm_ImportProgress::TFm_ImportProgress(QWidget* owner, int rows)
    : vm::FormDialog(owner, ApplyFontSize), m_rows(std::max(rows, 1)) {
    setObjectName(QStringLiteral("Fm_ImportProgress"));
    setWindowTitle(QStringLiteral("正在导入"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setClientSize(360, 90);
    auto* layout = new QVBoxLayout(this);
    LblProgress = new QLabel(this);
    LblProgress->setObjectName(QStringLiteral("LblProgress"));
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, m_rows);
    Gauge->setAccessibleName(QStringLiteral("导入进度"));
    layout->addWidget(LblProgress);
    layout->addWidget(Gauge);
    setRow(0);
}

void TFm_ImportProgress::setRow(int row) {
    LblProgress->setText(QStringLiteral("正在导入第 %1 行，共 %2 行").arg(row).arg(m_rows));
    // A row past the total fills the bar, while the label still shows the number given.
    Gauge->setValue(std::min(row, m_rows));
    // Paint and keep the desktop answering, but take no input: the import is not to be entered twice.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace client
