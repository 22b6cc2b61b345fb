#include "vcl/TMemo.h"

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TMemo::setLines(const QString& lines)
{
    if (shown_)
        setPlainText(lines);
    else
        pendingLines_ = lines;
}

void TMemo::showEvent(QShowEvent* event)
{
    if (!shown_) {
        shown_ = true;
        setPlainText(pendingLines_);
        pendingLines_.clear();
    }
    QPlainTextEdit::showEvent(event);
}
