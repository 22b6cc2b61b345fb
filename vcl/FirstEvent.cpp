/*
 * A one-shot event filter, owned by the context, waits for the chosen event, posts the work to the
 * context and deletes itself.
 */
#include "FirstEvent.h"

#include <QWidget>

namespace vcl {

namespace {

class FirstEventWatch : public QObject {
public:
    FirstEventWatch(QObject& watched, QEvent::Type type, QObject& context, std::function<void()> work)
        : QObject(&context), type_(type), work_(std::move(work))
    {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_) {
            // Removed at once: deleteLater() waits for the event loop, and a second matching event
            // before then would post the moved-from work.
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(parent(), std::move(work_), Qt::QueuedConnection);
            deleteLater();
        }
        // False lets the watched object still handle the event.
        return false;
    }

private:
    const QEvent::Type type_;
    std::function<void()> work_;
};

}  // namespace

void afterFirstEvent(QObject& watched, QEvent::Type type, QObject& context, std::function<void()> work)
{
    new FirstEventWatch(watched, type, context, std::move(work));
}

void afterFirstPaint(QWidget& window, QObject& context, std::function<void()> work)
{
    afterFirstEvent(window, QEvent::Paint, context, std::move(work));
}

}  // namespace vcl
