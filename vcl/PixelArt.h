#pragma once

#include <QIcon>
#include <QImage>

namespace vcl {

// Pixel art at `side` × `side` by nearest-neighbour scaling: each pixel keeps one of the art's colours and no edge
// is blurred. The build makes the installed icons with it too, so the window's icon and the menu's are alike.
QImage scaledPixelArt(const QImage& art, int side);

// `art` as an icon at the sizes a desktop asks of a window, up to four times the art's own size on a HiDPI screen:
// without them the desktop would blur the 32-pixel art up itself.
QIcon pixelArtIcon(const QImage& art);

}  // namespace vcl
