#pragma once

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace vm::test {

// Runs the action on the next modal window of type T once it shows (the caller then opens it with exec()); the
// watch ends with the returned timer.
template <typename T> std::unique_ptr<QTimer, void (*)(QTimer*)> whenShown(std::function<void(T*)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            action(w);
        }
    });
    poll->start(10);
    return {poll, [](QTimer* timer) { timer->deleteLater(); }};
}

// Runs the steps on the modal dialog of the given class, which the caller opens next; if another window is
// modal instead, it is closed and the test fails.
template <typename Dialog> void onModal(std::function<void(Dialog*)> steps) {
    QTimer::singleShot(0, [steps] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (!dialog) {
            if (modal)
                modal->close();
            QFAIL("the dialog is not shown");
        }
        steps(dialog);
    });
}

// Answers the next one-line input dialog with the text, or cancels it when the text is null.
inline void answerAskText(const QString& text) {
    QTimer::singleShot(0, [text] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>()->setText(text);
        dialog->accept();
    });
}

// The texts of the message boxes shown since the last Dialogs::clearShown(), in order.
inline QStringList shownTexts() {
    QStringList texts;
    for (const vm::Dialogs::Shown& s : vm::Dialogs::shown())
        texts << s.text;
    return texts;
}

// Sees the application's request to end while it is alive.
class QuitWatch : public QObject {
public:
    QuitWatch() { qApp->installEventFilter(this); }
    ~QuitWatch() override { qApp->removeEventFilter(this); }
    bool asked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::Quit)
            asked = true;
        return false;
    }
};

} // namespace vm::test
