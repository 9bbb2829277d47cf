/*
 * Event filter that takes over drag enter, move and drop on a widget. over decides each event; an
 * accepted drop is marked as a copy when possible, then drop runs. Returning true keeps these
 * events from the widget itself.
 */
#include "client/main/TreeDropHandler.h"

#include <QDropEvent>

namespace client {

namespace {

// The move is made in the database; a move action would have the source view remove the dragged rows itself.
void acceptAsCopy(QDropEvent* event) {
    // A copy is used when the source offers one; otherwise the action the source proposed is
    // accepted.
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

} // namespace

TreeDropHandler::TreeDropHandler(QObject* watched, std::function<bool(QDropEvent*)> over,
                                 std::function<void(QDropEvent*)> drop)
    : QObject(watched), m_over(std::move(over)), m_drop(std::move(drop)) {
    // The watched object is the filter's parent, so the filter is deleted along with it.
    watched->installEventFilter(this);
}

bool TreeDropHandler::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (m_over(drag)) {
            acceptAsCopy(drag);
        } else {
            drag->ignore();
        }
        // Handled whether accepted or ignored, so the widget's default drag logic never overrides
        // the decision.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (m_over(drop)) {
            acceptAsCopy(drop);
            m_drop(drop);
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace client
