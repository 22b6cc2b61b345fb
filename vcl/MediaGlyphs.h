#pragma once

#include "MediaButton.h"

#include <QColor>
#include <QPixmap>
#include <QSize>

namespace vcl::MediaGlyphs {

// A usable button shows its coloured glyph, a greyed one the embossed grey form.
enum class Form { Coloured, Greyed };

// The size a glyph is designed for, in logical pixels: shapes of 14 × 10 and room for the greyed form's relief.
inline constexpr QSize designSize{15, 11};

// What a glyph is drawn on: the button's face and the colour of its text. The classic colours are made for a
// light face; on a face darker than its text (a dark colour scheme) the black glyphs take the text colour and
// every colour that would not stand out from the face is lifted toward the text until it does.
struct Backdrop {
    QColor face = Qt::white;
    QColor text = Qt::black;
};

// `button`'s glyph on a transparent pixmap of `logicalSize` × `devicePixelRatio` device pixels. Shapes are
// laid on the device pixel grid, so straight edges stay sharp at any ratio.
QPixmap render(MediaButton button, Form form, QSize logicalSize, qreal devicePixelRatio,
               const Backdrop& backdrop = {});

}  // namespace vcl::MediaGlyphs
