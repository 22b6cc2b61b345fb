#pragma once

#include <QImage>
#include <QString>

// The first pixel of `image` that is not the colour of its block in `art` blown up `factor` times (each art pixel
// a block of factor × factor), in words; empty when every pixel is.
inline QString firstPixelOutsideItsBlock(const QImage& image, const QImage& art, int factor)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != art.pixel(x / factor, y / factor))
                return QStringLiteral("pixel %1,%2 is not the art's pixel %3,%4")
                    .arg(x)
                    .arg(y)
                    .arg(x / factor)
                    .arg(y / factor);
    return {};
}
