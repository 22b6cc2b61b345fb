#pragma once

#include <QEvent>

#include <functional>

class QObject;
class QWidget;

namespace vcl {

// Runs `work` from the event loop once `watched` has had its first event of `type`, queued behind it (a paint
// reaches the screen first). Nothing runs if `context` goes first.
void afterFirstEvent(QObject& watched, QEvent::Type type, QObject& context, std::function<void()> work);

// For what a window does not need in order to appear: once it has been painted for the first time.
void afterFirstPaint(QWidget& window, QObject& context, std::function<void()> work);

}  // namespace vcl
