/*
 * A filter on the window, owned by the context, posts the work at the first paint event and then
 * disposes of itself.
 */
#include "FirstPaint.h"

#include <QEvent>
#include <QWidget>

namespace vcl {

namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& window, QObject& context, std::function<void()> work)
        : QObject(&context), work_(std::move(work))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Deletion is deferred, so a second paint before it would otherwise queue the already
            // moved-from function.
            watched->removeEventFilter(this);
            // Queued, so that the paint reaches the screen first.
            QMetaObject::invokeMethod(parent(), std::move(work_), Qt::QueuedConnection);
            deleteLater();
        }
        // The window must still receive the event to paint itself.
        return false;
    }

private:
    std::function<void()> work_;
};

}  // namespace

void afterFirstPaint(QWidget& window, QObject& context, std::function<void()> work)
{
    new FirstPaintWatch(window, context, std::move(work));
}

}  // namespace vcl
