#include "CentredMessageBox.h"

#include "FrameExtents.h"
#include "ScreenPlacement.h"
#include "TApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace vcl {

CentredMessageBox::CentredMessageBox(Icon icon, const QString& text)
    : QMessageBox(icon, Application->Title(), text, QMessageBox::Ok)
{
}

namespace {

// What a title bar needs for `caption`: the caption in a title font, which window managers set larger or bolder
// than the text's (a fifth more), beside the window's icon and three buttons, each about as wide as the bar is
// tall, and a little padding.
int captionWidth(const QWidget& box, const QString& caption, const QMargins& frame)
{
    const int bar = std::max(frame.top(), 20);
    return box.fontMetrics().horizontalAdvance(caption) * 6 / 5 + 4 * bar + 16;
}

}  // namespace

void CentredMessageBox::showEvent(QShowEvent* event)
{
    if (event->spontaneous()) {
        QMessageBox::showEvent(event);
        return;
    }
    // The box is not yet mapped, so the frame can still be asked for. It settles its size from its text's
    // (Qt's own allowance for the caption is too little for a title bar's buttons).
    const QMargins frame = frameExtentsBeforeMap(*this);
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QMargins margins = layout()->contentsMargins();
        label->setMinimumWidth(captionWidth(*this, windowTitle(), frame) - frame.left() - frame.right() -
                               margins.left() - margins.right());
    }
    QMessageBox::showEvent(event);
    const QPoint framePosition = screenCentredPosition(screen()->geometry(), size().grownBy(frame));
    setGeometry(QRect(framePosition + QPoint(frame.left(), frame.top()), size()));
}

void CentredMessageBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(text());
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

}  // namespace vcl
