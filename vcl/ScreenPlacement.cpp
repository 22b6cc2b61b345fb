/*
 * Works out each axis alone, as an offset from the screen's corner.
 */
#include "ScreenPlacement.h"

#include <algorithm>

namespace vcl {

QPoint screenCentredPosition(const QRect& screen, const QSize& outerSize)
{
    // Screen 800, window 1000: -100 is raised to 0.
    const int left = std::max(0, (screen.width() - outerSize.width()) / 2);
    const int top = std::max(0, (screen.height() - outerSize.height()) / 2);
    return screen.topLeft() + QPoint(left, top);
}

}  // namespace vcl
