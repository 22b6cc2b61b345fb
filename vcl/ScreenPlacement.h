#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vcl {

// Where a window of `outerSize` (frame included) goes to be centred on `screen`: half the free space on
// each side, in whole pixels, and never left of or above the screen's corner when the window is larger.
QPoint screenCentredPosition(const QRect& screen, const QSize& outerSize);

}  // namespace vcl
