#pragma once

#include "MediaButton.h"

#include <QPixmap>
#include <QSize>

namespace vcl::MediaGlyphs {

// A usable button shows its coloured glyph, a greyed one the embossed grey form.
enum class Form { Coloured, Greyed };

// The size a glyph is designed for, in logical pixels: shapes of 14 × 10 and room for the greyed form's relief.
inline constexpr QSize designSize{15, 11};

// `button`'s glyph on a transparent pixmap of `logicalSize` × `devicePixelRatio` device pixels. Shapes are
// laid on the device pixel grid, so straight edges stay sharp at any ratio.
QPixmap render(MediaButton button, Form form, QSize logicalSize, qreal devicePixelRatio);

}  // namespace vcl::MediaGlyphs
