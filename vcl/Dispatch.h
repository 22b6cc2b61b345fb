#pragma once

#include <functional>

namespace vcl {

// Runs an event handler and hands any exception that leaves it to Application's error box, so that no
// exception unwinds through Qt's frames (QtGui and QtWidgets are built without exception tables). The rest of
// the handler is skipped and the event loop goes on.
void dispatchHandler(const std::function<void()>& handler) noexcept;

// Runs `work` once the handler that runs now has returned or thrown, before its error box and before the event
// loop goes on: for what must not hold up what the handler does (a dialog's teardown) and must be done before
// the next event. Outside a handler, at once. `work` must not throw.
void afterHandler(std::function<void()> work);

}  // namespace vcl
