#pragma once

#include <QMargins>

class QWidget;

namespace vcl {

// The frame that the window manager will put around the top-level `window` once it is mapped, asked for
// before the first map (_NET_REQUEST_FRAME_EXTENTS) so that the window can be sized to an exact outer size.
// Creates the native window if needed. On xcb zero when no EWMH window manager runs (then nothing frames the
// window); elsewhere the frame that the platform itself reports.
QMargins frameExtentsBeforeMap(QWidget& window);

}  // namespace vcl
