#pragma once

#include "platform/ui/FormDialog.h"

class QLabel;
class QProgressBar;

namespace client {

// The import's progress: row n of m. It has no cancel: the import runs to its end or to its first failure.
class TFm_ImportProgress : public vm::FormDialog {
    Q_OBJECT
public:
    TFm_ImportProgress(QWidget* owner, int rows);

    // Shows row n and paints at once.
    void setRow(int row);

    QLabel* LblProgress = nullptr;
    QProgressBar* Gauge = nullptr;

private:
    int m_rows;
};

} // namespace client
