// Writes the application icon at one size for the desktop's icon theme, scaled as the window's icon is:
//   scale_pixel_art ART SIDE OUT.png
#include "vcl/PixelArt.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: scale_pixel_art ART SIDE OUT.png\n");
        return 2;
    }
    const QString artPath = QFile::decodeName(argv[1]);
    const QString outPath = QFile::decodeName(argv[3]);
    bool isNumber = false;
    const int side = QByteArray(argv[2]).toInt(&isNumber);
    if (!isNumber || side <= 0) {
        std::fprintf(stderr, "scale_pixel_art: the side \"%s\" is not a positive number of pixels\n", argv[2]);
        return 2;
    }
    const QImage art(artPath);
    if (art.isNull()) {
        std::fprintf(stderr, "scale_pixel_art: cannot read the image %s\n", argv[1]);
        return 1;
    }
    if (!vcl::scaledPixelArt(art, side).save(outPath, "PNG")) {
        std::fprintf(stderr, "scale_pixel_art: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
