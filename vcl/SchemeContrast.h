#pragma once

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vcl {

// WCAG's relative luminance, from 0 (black) to 1 (white).
double relativeLuminance(const QColor& colour);
// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// `text` as it is, on a face lighter than it; on a darker face (a dark colour scheme), the same hue made lighter
// until it reaches WCAG AA's 4.5:1 against the face, or white.
QColor readableOn(const QColor& text, const QColor& face);

// The text colours the layout gives the controls under a form: each text role whose colour differs from the
// scheme's when the form is made.
class DesignedTextColours {
public:
    explicit DesignedTextColours(const QWidget& form);

    // Makes them readable on the faces of the scheme the controls have now, again whenever the scheme changes;
    // every other role, the faces among them, still follows the scheme.
    void fit() const;

private:
    struct Control {
        QPointer<QWidget> widget;
        QPalette designed;  // the designed text roles alone are set
    };
    std::vector<Control> controls_;
};

}  // namespace vcl
