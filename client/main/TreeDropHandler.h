#pragma once

#include <QObject>

#include <functional>

class QDropEvent;

namespace client {

// Takes the drag and drop events of a widget (a tree's viewport): over decides whether a drop is accepted, drop
// carries it out. The widget's own drop handling never runs.
class TreeDropHandler : public QObject {
    Q_OBJECT
public:
    TreeDropHandler(QObject* watched, std::function<bool(QDropEvent*)> over, std::function<void(QDropEvent*)> drop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QDropEvent*)> m_over;
    std::function<void(QDropEvent*)> m_drop;
};

} // namespace client
