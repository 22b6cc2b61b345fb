#pragma once

#include <functional>

class QObject;
class QWidget;

namespace vcl {

// Runs `work` from the event loop once `window` has been painted for the first time: for what the window does not
// need in order to appear. Nothing runs if `context` goes first.
void afterFirstPaint(QWidget& window, QObject& context, std::function<void()> work);

}  // namespace vcl
