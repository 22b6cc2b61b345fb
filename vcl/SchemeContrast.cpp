/*
 * Measures contrast by WCAG's formulas and lightens text that is darker than its face.
 * DesignedTextColours records, when constructed, the text colours in which a form's descendants
 * differ from the application's palette. Each fit() starts from those recorded colours and the
 * faces of the moment, not from its own last result, so lifts do not add up and a return to a
 * light scheme brings the designed colours back.
 */
#include "SchemeContrast.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

namespace vcl {
namespace {

constexpr double readableContrast = 4.5;  // WCAG AA, body text

// The face a text role is drawn on.
QPalette::ColorRole faceOf(QPalette::ColorRole text)
{
    switch (text) {
    case QPalette::ButtonText: return QPalette::Button;
    case QPalette::Text: return QPalette::Base;
    default: return QPalette::Window;
    }
}

constexpr QPalette::ColorRole textRoles[] = {QPalette::WindowText, QPalette::ButtonText, QPalette::Text};
constexpr QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive};

}  // namespace

double relativeLuminance(const QColor& colour)
{
    // Undoes sRGB's transfer curve, since the weights below apply to linear light.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps the ratio finite against black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& text, const QColor& face)
{
    if (relativeLuminance(face) >= relativeLuminance(text))
        return text;
    QColor lifted = text.toHsl();
    // The bound of 255 ends the loop on a face where even white stays below 4.5:1.
    while (contrastRatio(lifted, face) < readableContrast && lifted.lightness() < 255)
        lifted.setHsl(lifted.hslHue(), lifted.hslSaturation(), std::min(255, lifted.lightness() + 2));
    return lifted.toRgb();
}

// Reads the palettes as they are now, so the layout's colours must already be set. The form itself
// is not among its children and is not recorded.
DesignedTextColours::DesignedTextColours(const QWidget& form)
{
    for (QWidget* control : form.findChildren<QWidget*>()) {
        const QPalette scheme = QApplication::palette(control);
        QPalette designed;
        bool any = false;
        for (const auto group : groups)
            for (const auto role : textRoles) {
                const QColor colour = control->palette().color(group, role);
                if (colour == scheme.color(group, role))
                    continue;
                designed.setColor(group, role, colour);
                any = true;
            }
        if (any)
            controls_.push_back({control, designed});
    }
}

void DesignedTextColours::fit() const
{
    // A palette of the text roles alone, so that the faces go on following the scheme; set only where a colour
    // changes, so that on a light scheme start-up pays for no palette at all.
    for (const Control& control : controls_) {
        // The QPointer is null once the control has been destroyed.
        if (!control.widget)
            continue;
        const QPalette now = control.widget->palette();
        QPalette own;
        bool changed = false;
        for (const auto group : groups)
            for (const auto role : textRoles) {
                if (!control.designed.isBrushSet(group, role))
                    continue;
                const QColor readable = readableOn(control.designed.color(group, role), now.color(group, faceOf(role)));
                // Stored even when unchanged: setPalette replaces the control's previous own
                // palette, so a designed role left out would lose its colour.
                own.setColor(group, role, readable);
                changed = changed || readable != now.color(group, role);
            }
        if (changed)
            control.widget->setPalette(own);
    }
}

}  // namespace vcl
