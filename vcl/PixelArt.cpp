/*
 * Scales an image to a square without smoothing, whatever its proportions, and gathers five such
 * sizes into one icon.
 */
#include "PixelArt.h"

#include <QPixmap>

namespace vcl {

QImage scaledPixelArt(const QImage& art, int side)
{
    return art.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QIcon pixelArtIcon(const QImage& art)
{
    QIcon icon;
    for (const int side : {16, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(scaledPixelArt(art, side)));
    return icon;
}

}  // namespace vcl
