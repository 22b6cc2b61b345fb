/*
 * Draws the media bar's glyphs as vector shapes, laid out afresh for each requested size. render
 * creates a transparent pixmap in device pixels, outlineOf builds the button's shape in design
 * units, and Grid turns those units into whole pixels. The fill colour, the button's own or the
 * grey of the greyed form, passes through shownOn, which adapts it to a dark face. No result is
 * kept between calls.
 */
#include "MediaGlyphs.h"

#include "SchemeContrast.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vcl::MediaGlyphs {
namespace {

// The classic colours: transport in green, yellow and red, moves in black.
QColor colourOf(MediaButton button)
{
    switch (button) {
    case MediaButton::Play: return {0, 150, 0};
    case MediaButton::Pause: return {210, 160, 0};
    case MediaButton::Stop: return {190, 0, 0};
    case MediaButton::Record: return {230, 0, 0};
    case MediaButton::Eject: return {0, 0, 140};
    case MediaButton::Next:
    case MediaButton::Prev:
    case MediaButton::Step:
    case MediaButton::Back: break;
    }
    return Qt::black;
}

const QColor greyedShadow{128, 128, 128};
const QColor greyedHighlight{255, 255, 255};

// WCAG's least contrast for the parts of a control.
constexpr qreal leastContrast = 3.0;

// Interpolates each channel separately: a `share` of 0 gives `from`, 1 gives `to`. Alpha is not
// carried over, so the result is opaque.
QColor mixed(const QColor& from, const QColor& to, qreal share)
{
    const auto channel = [share](qreal a, qreal b) { return a + (b - a) * share; };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

// `colour` as the glyph shows it on `backdrop`: unchanged on a light face.
QColor shownOn(const Backdrop& backdrop, const QColor& colour)
{
    // The scheme counts as dark only when the face is darker than its text. With equal luminance
    // the colour is returned without a contrast check.
    if (relativeLuminance(backdrop.face) >= relativeLuminance(backdrop.text))
        return colour;
    // Lifting black in steps would stop at the first grey that reaches the least contrast; the
    // moves take the full text colour instead.
    if (colour == QColor(Qt::black))
        return backdrop.text;
    constexpr int steps = 10;
    // Step 0 tries the colour itself, so one that already stands out is kept. On a black face with
    // white text, Eject's (0, 0, 140) starts at about 1.4:1, is still just under 3:1 at step 3 and
    // is returned at step 4, 40% of the way to white, at about 4.2:1.
    for (int step = 0; step < steps; ++step) {
        const QColor lifted = mixed(colour, backdrop.text, qreal(step) / steps);
        if (contrastRatio(lifted, backdrop.face) >= leastContrast)
            return lifted;
    }
    return backdrop.text;
}

// Maps the design grid onto device pixels, rounding every coordinate to a whole pixel.
class Grid {
public:
    // The scale comes from the pixmap's real size, not from the ratio. At ratio 1.5 the 15 × 11
    // design becomes 23 × 17 pixels, so sx_ is about 1.53 and x = 4 lands on pixel 6, x = 10 on
    // pixel 15.
    explicit Grid(QSize devicePixels)
        : sx_(qreal(devicePixels.width()) / designSize.width()), sy_(qreal(devicePixels.height()) / designSize.height())
    {
    }
    QPointF at(qreal x, qreal y) const { return {std::round(x * sx_), std::round(y * sy_)}; }

    void addBar(QPainterPath& path, qreal x0, qreal y0, qreal x1, qreal y1) const
    {
        path.addRect(QRectF(at(x0, y0), at(x1, y1)));
    }
    void addTriangle(QPainterPath& path, QPointF a, QPointF b, QPointF c) const
    {
        path.addPolygon(QPolygonF{at(a.x(), a.y()), at(b.x(), b.y()), at(c.x(), c.y()), at(a.x(), a.y())});
    }
    void addDisc(QPainterPath& path, qreal cx, qreal cy, qreal r) const
    {
        path.addEllipse(QRectF(at(cx - r, cy - r), at(cx + r, cy + r)));
    }

private:
    qreal sx_;
    qreal sy_;
};

// The shapes stay within x 2 to 12 and y 0 to 10 of the 15 × 11 design; the free row at the bottom
// takes the greyed form's relief.
QPainterPath outlineOf(MediaButton button, const Grid& g)
{
    QPainterPath path;
    // Under the default odd-even rule, an overlap of two shapes would become a hole.
    path.setFillRule(Qt::WindingFill);
    switch (button) {
    case MediaButton::Play: g.addTriangle(path, {4, 0}, {10, 5}, {4, 10}); break;
    case MediaButton::Pause:
        g.addBar(path, 4, 0, 6, 10);
        g.addBar(path, 8, 0, 10, 10);
        break;
    case MediaButton::Stop: g.addBar(path, 3, 1, 11, 9); break;
    case MediaButton::Next:
        g.addTriangle(path, {3, 0}, {8, 5}, {3, 10});
        g.addBar(path, 9, 0, 11, 10);
        break;
    case MediaButton::Prev:
        g.addBar(path, 3, 0, 5, 10);
        g.addTriangle(path, {11, 0}, {6, 5}, {11, 10});
        break;
    case MediaButton::Step:
        g.addTriangle(path, {2, 0}, {7, 5}, {2, 10});
        g.addTriangle(path, {7, 0}, {12, 5}, {7, 10});
        break;
    case MediaButton::Back:
        g.addTriangle(path, {12, 0}, {7, 5}, {12, 10});
        g.addTriangle(path, {7, 0}, {2, 5}, {7, 10});
        break;
    case MediaButton::Record: g.addDisc(path, 7, 5, 4); break;
    case MediaButton::Eject:
        g.addTriangle(path, {2, 6}, {7, 1}, {12, 6});
        g.addBar(path, 2, 8, 12, 10);
        break;
    }
    return path;
}

}  // namespace

QPixmap render(MediaButton button, Form form, QSize logicalSize, qreal devicePixelRatio, const Backdrop& backdrop)
{
    // Drawn in device pixels, then tagged with the ratio: nothing is scaled after the shapes are laid down.
    const QSize devicePixels = logicalSize * devicePixelRatio;
    QPixmap pixmap(devicePixels);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath outline = outlineOf(button, Grid(devicePixels));
        if (form == Form::Coloured) {
            painter.fillPath(outline, shownOn(backdrop, colourOf(button)));
        } else {
            // Embossed: the grey shape over its white relief, one pixel down and right.
            const qreal relief = std::max(1, qRound(devicePixelRatio));
            // The relief goes down first, so that the grey shape covers all but its lower right
            // edge. At ratio 1.5 the offset is 2 pixels.
            painter.fillPath(outline.translated(relief, relief), greyedHighlight);
            painter.fillPath(outline, shownOn(backdrop, greyedShadow));
        }
    }
    // Set only after painting: a painter on a tagged pixmap works in logical units, while Grid's
    // coordinates are device pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace vcl::MediaGlyphs
