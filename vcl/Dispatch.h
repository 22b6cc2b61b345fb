#pragma once

#include <functional>

namespace vcl {

// Runs an event handler and hands any exception that leaves it to Application's error box, so that no
// exception unwinds through Qt's frames (QtGui and QtWidgets are built without exception tables). The rest of
// the handler is skipped and the event loop goes on.
void dispatchHandler(const std::function<void()>& handler) noexcept;

}  // namespace vcl
