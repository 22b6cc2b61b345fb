/*
 * Text set before the first show waits in an optional, which showEvent empties once into the
 * document before fitting the font; later text goes straight in, without refitting.
 */
#include "vcl/TMemo.h"

#include <QTextBlock>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TMemo::setLines(const QString& lines)
{
    // Tests whether the optional holds a value, so an empty string still counts as waiting.
    if (linesBeforeFirstShow_)
        linesBeforeFirstShow_ = lines;
    else
        setPlainText(lines);
}

void TMemo::showEvent(QShowEvent* event)
{
    if (linesBeforeFirstShow_) {
        setPlainText(*linesBeforeFirstShow_);
        linesBeforeFirstShow_.reset();
        shrinkUntilTheLinesFit();
    }
    QPlainTextEdit::showEvent(event);
}

void TMemo::shrinkUntilTheLinesFit()
{
    constexpr qreal step = 0.25;      // points
    constexpr qreal smallest = 6.0;  // and no smaller, whatever the text
    const auto bottom = [this] {
        return blockBoundingGeometry(document()->lastBlock()).translated(contentOffset()).bottom();
    };
    QFont face = font();
    // From 6.5 points the steps give 6.25, then 6.0, and stop there; a font sized in pixels
    // reports -1 and stays unchanged.
    while (bottom() > viewport()->height() && face.pointSizeF() - step >= smallest) {
        face.setPointSizeF(face.pointSizeF() - step);
        setFont(face);
    }
}
