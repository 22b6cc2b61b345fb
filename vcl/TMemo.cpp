#include "vcl/TMemo.h"

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TMemo::setLines(const QString& lines)
{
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
    }
    QPlainTextEdit::showEvent(event);
}
