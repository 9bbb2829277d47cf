#pragma once

#include "platform/ui/FormDialog.h"

class QAction;
class QPlainTextEdit;
class QVBoxLayout;

namespace server {

// The request log window; it works on a copy of the log, only clearing reaches the main window's log.
class TFm_Log : public vm::FormDialog {
    Q_OBJECT
public:
    explicit TFm_Log(QWidget* parent);

    QAction* TBAdd = nullptr;
    QAction* TBDelete = nullptr;
    QAction* TBExit = nullptr;
    QPlainTextEdit* M_Log = nullptr;

Q_SIGNALS:
    void logCleared();

public Q_SLOTS:
    void TBAddClick();
    void TBDeleteClick();

private:
    void createToolBar(QVBoxLayout* layout);
    void createMemo(QVBoxLayout* layout);
};

} // namespace server
