// How the player looks on the user's desktop, run at a HiDPI scale of 2: the media bar's glyphs stand out on a
// dark colour scheme and keep their classic colours on a light one, glyphs fall on whole device pixels, and the
// window's icon is the pixel art scaled pixel-exactly rather than blurred up by the desktop.
#include "PixelBlocks.h"
#include "vcl/MediaBarButton.h"
#include "vcl/MediaButton.h"
#include "vcl/MediaGlyphs.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtTest>

#include <algorithm>
#include <cmath>

using vcl::MediaButton;

namespace {

const char* englishName(MediaButton button)
{
    static const char* const names[] = {"Play", "Pause", "Stop", "Next", "Prev", "Step", "Back", "Record", "Eject"};
    return names[static_cast<int>(button)];
}

// WCAG's relative luminance and contrast ratio; 3:1 is its least for the parts of a control.
double luminance(QRgb pixel)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

double contrast(QRgb a, QRgb b)
{
    const auto [darker, lighter] = std::minmax({luminance(a), luminance(b)});
    return (lighter + 0.05) / (darker + 0.05);
}

// A scheme's button face and text; the rest of the palette follows from them as Qt derives it.
QPalette scheme(QColor face, QColor text)
{
    QPalette palette(face, face);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

// A bar button at its size in the main window, drawn with `palette`, as the screen gets it (device pixels).
QImage shown(MediaButton button, bool usable, const QPalette& palette)
{
    vcl::MediaBarButton widget(button, nullptr);
    widget.setPalette(palette);
    widget.setEnabled(usable);
    widget.resize(28, 30);
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

template <typename Visit>
void forEachPixelWithin(const QImage& image, int margin, Visit visit)
{
    for (int y = margin; y < image.height() - margin; ++y)
        for (int x = margin; x < image.width() - margin; ++x)
            visit(x, y, image.pixel(x, y));
}

template <typename Visit>
void forEachPixel(const QImage& image, Visit visit)
{
    forEachPixelWithin(image, 0, visit);
}

// The pixels inside a button's raised edge (two logical pixels wide).
template <typename Visit>
void forEachInsidePixel(const QImage& image, Visit visit)
{
    forEachPixelWithin(image, 2 * qRound(image.devicePixelRatio()), visit);
}

// How many device pixels of the glyph's shape are fully covered at `ratio`.
int shapePixels(MediaButton button, qreal ratio)
{
    const QImage glyph =
        vcl::MediaGlyphs::render(button, vcl::MediaGlyphs::Form::Coloured, vcl::MediaGlyphs::designSize, ratio)
            .toImage();
    int covered = 0;
    forEachPixel(glyph, [&](int, int, QRgb pixel) { covered += qAlpha(pixel) == 255; });
    return covered;
}

}  // namespace

class TestDesktopLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void glyphsStandOutOnADarkScheme_data();
    void glyphsStandOutOnADarkScheme();
    void aLightSchemeKeepsTheClassicColours_data();
    void aLightSchemeKeepsTheClassicColours();

    void glyphsFallOnWholeDevicePixels_data();
    void glyphsFallOnWholeDevicePixels();
    void glyphsAreDrawnAtTheScreensResolution_data();
    void glyphsAreDrawnAtTheScreensResolution();
    void windowIconIsThePixelArtAtEachScale_data();
    void windowIconIsThePixelArtAtEachScale();
};

void TestDesktopLook::initTestCase()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);  // QT_SCALE_FACTOR=2, set by the test's registration
    // The program's application object sets the window icon; this test is built with the program's resources.
    Application->Initialize();
}

void TestDesktopLook::glyphsStandOutOnADarkScheme_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<MediaButton>("button");
    QTest::addColumn<bool>("usable");
    const struct {
        const char* name;
        QColor face;
        QColor text;
    } schemes[] = {
        {"dark grey", QColor(0x35, 0x35, 0x35), Qt::white},
        {"black", Qt::black, Qt::white},
        {"mid grey", QColor(0x50, 0x50, 0x50), QColor(0xf0, 0xf0, 0xf0)},
    };
    for (const auto& s : schemes)
        for (const auto button : vcl::allMediaButtons)
            for (const bool usable : {true, false})
                QTest::addRow("%s, %s, %s", s.name, englishName(button), usable ? "usable" : "greyed")
                    << scheme(s.face, s.text) << button << usable;
}

// At least the glyph's whole shape differs from the face by 3:1 or more.
void TestDesktopLook::glyphsStandOutOnADarkScheme()
{
    QFETCH(QPalette, palette);
    QFETCH(MediaButton, button);
    QFETCH(bool, usable);
    const QImage image = shown(button, usable, palette);
    const QRgb face = palette.color(QPalette::Button).rgb();
    int standingOut = 0;
    forEachInsidePixel(image, [&](int, int, QRgb pixel) { standingOut += contrast(pixel, face) >= 3.0; });
    const int shape = shapePixels(button, image.devicePixelRatio());
    QVERIFY2(standingOut >= shape, qPrintable(QStringLiteral("%1 of the glyph's %2 pixels stand out from the face")
                                                  .arg(standingOut)
                                                  .arg(shape)));
}

void TestDesktopLook::aLightSchemeKeepsTheClassicColours_data()
{
    QTest::addColumn<MediaButton>("button");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("Play, green") << MediaButton::Play << QColor(0, 150, 0);
    QTest::newRow("Pause, yellow") << MediaButton::Pause << QColor(210, 160, 0);
    QTest::newRow("Stop, red") << MediaButton::Stop << QColor(190, 0, 0);
    QTest::newRow("Next, black") << MediaButton::Next << QColor(Qt::black);
    QTest::newRow("Eject, blue") << MediaButton::Eject << QColor(0, 0, 140);
}

// The classic colours were made for a light face: there the glyph shows them unchanged, its whole shape.
void TestDesktopLook::aLightSchemeKeepsTheClassicColours()
{
    QFETCH(MediaButton, button);
    QFETCH(QColor, colour);
    const QImage image = shown(button, true, scheme(QColor(0xef, 0xef, 0xef), Qt::black));
    int inColour = 0;
    forEachInsidePixel(image, [&](int, int, QRgb pixel) { inColour += pixel == colour.rgb(); });
    QCOMPARE(inColour, shapePixels(button, image.devicePixelRatio()));
}

void TestDesktopLook::glyphsFallOnWholeDevicePixels_data()
{
    QTest::addColumn<MediaButton>("button");
    QTest::addColumn<bool>("usable");
    for (const auto button : {MediaButton::Pause, MediaButton::Stop})
        for (const bool usable : {true, false})
            QTest::addRow("%s, %s", englishName(button), usable ? "usable" : "greyed") << button << usable;
}

// Bars and squares drawn at the screen's resolution, not scaled up: at twice the size each of their edges is
// sharp, so every pixel inside the button is either the face or one of the glyph's own colours.
void TestDesktopLook::glyphsFallOnWholeDevicePixels()
{
    QFETCH(MediaButton, button);
    QFETCH(bool, usable);
    const QPalette palette = QApplication::palette();
    const QImage image = shown(button, usable, palette);
    QCOMPARE(image.devicePixelRatio(), 2.0);
    QCOMPARE(image.size(), QSize(56, 60));

    const QRgb face = palette.color(QPalette::Button).rgb();
    const QImage glyph = vcl::MediaGlyphs::render(button,
                                                  usable ? vcl::MediaGlyphs::Form::Coloured
                                                         : vcl::MediaGlyphs::Form::Greyed,
                                                  vcl::MediaGlyphs::designSize, 2)
                             .toImage();
    QSet<QRgb> glyphColours;
    forEachPixel(glyph, [&](int, int, QRgb pixel) {
        if (qAlpha(pixel) == 255)
            glyphColours << pixel;
    });
    forEachInsidePixel(image, [&](int x, int y, QRgb pixel) {
        if (pixel != face && !glyphColours.contains(pixel))
            QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is #%3, a blend of the face and the glyph")
                                 .arg(x)
                                 .arg(y)
                                 .arg(pixel, 8, 16, QLatin1Char('0'))));
    });
}

void TestDesktopLook::glyphsAreDrawnAtTheScreensResolution_data()
{
    QTest::addColumn<MediaButton>("button");
    QTest::addColumn<bool>("usable");
    for (const auto button : vcl::allMediaButtons)
        for (const bool usable : {true, false})
            QTest::addRow("%s, %s", englishName(button), usable ? "usable" : "greyed") << button << usable;
}

// A glyph drawn at the screen's twice the size covers just the pixels of the glyph rendered at that ratio; one
// drawn at the logical size and scaled up would cover blocks of four, its slanted edges stepped and blurred.
void TestDesktopLook::glyphsAreDrawnAtTheScreensResolution()
{
    QFETCH(MediaButton, button);
    QFETCH(bool, usable);
    const QPalette palette = QApplication::palette();
    const QImage image = shown(button, usable, palette);
    const QRgb face = palette.color(QPalette::Button).rgb();
    // The glyph rendered at ratio 2 and laid on the face pixel for pixel.
    QImage glyph = vcl::MediaGlyphs::render(button,
                                            usable ? vcl::MediaGlyphs::Form::Coloured : vcl::MediaGlyphs::Form::Greyed,
                                            vcl::MediaGlyphs::designSize, 2)
                       .toImage();
    glyph.setDevicePixelRatio(1);
    QImage onFace(glyph.size(), QImage::Format_RGB32);
    onFace.fill(face);
    QPainter(&onFace).drawImage(0, 0, glyph);
    int drawn = 0;
    forEachPixel(onFace, [&](int, int, QRgb pixel) { drawn += pixel != face; });
    int changed = 0;
    forEachInsidePixel(image, [&](int, int, QRgb pixel) { changed += pixel != face; });
    QCOMPARE(changed, drawn);
}

void TestDesktopLook::windowIconIsThePixelArtAtEachScale_data()
{
    QTest::addColumn<qreal>("ratio");
    for (const qreal ratio : {1.0, 2.0, 4.0})
        QTest::addRow("%g", ratio) << ratio;
}

// A desktop asks for the 32-pixel icon at its scale; each art pixel must come back as a block of its colour.
void TestDesktopLook::windowIconIsThePixelArtAtEachScale()
{
    QFETCH(qreal, ratio);
    const QImage art = QImage(QStringLiteral(":/MAINICON.xpm")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!art.isNull());
    const QImage icon =
        QApplication::windowIcon().pixmap(QSize(32, 32), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
    const int factor = int(ratio);
    QCOMPARE(icon.size(), art.size() * factor);
    const QString outside = firstPixelOutsideItsBlock(icon, art, factor);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
}

QTEST_MAIN(TestDesktopLook)
#include "test_desktop_look.moc"
