#pragma once

#include <QMargins>

#include <cstdint>
#include <optional>

class QWidget;

namespace vcl {

// The frame that the window manager will put around the top-level `window` once it is mapped, asked for
// before the first map (_NET_REQUEST_FRAME_EXTENTS) so that the window can be sized to an exact outer size.
// Asking creates the native window, so the window's flags must be final by then. The window manager answers
// within a millisecond or two: a window asks as early as it can and reads the answer when it is about to show.
class FrameExtentsRequest {
public:
    explicit FrameExtentsRequest(QWidget& window);

    // On xcb zero when no EWMH window manager runs (then nothing frames the window); elsewhere the frame that
    // the platform itself reports. Waits for the window manager's answer, boundedly, the first time.
    QMargins answer();

private:
    QWidget& window_;
    std::uint32_t native_ = 0;
    std::uint32_t frameExtentsAtom_ = 0;  // the property the window manager answers in
    std::optional<QMargins> answer_;
};

// Asks and waits at once.
QMargins frameExtentsBeforeMap(QWidget& window);

}  // namespace vcl
