#include "CentredMessageBox.h"

#include "FrameExtents.h"
#include "ScreenPlacement.h"
#include "TApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace vcl {
namespace {

// The form a box belongs to: the one in use, else the main form.
QWidget* boxOwner()
{
    if (auto* active = qobject_cast<TForm*>(QApplication::activeWindow()))
        return active;
    return Application->MainForm();
}

// What a title bar needs for `caption`: the caption in a title font, which window managers set larger or bolder
// than the text's (a fifth more), beside the window's icon and three buttons, each about as wide as the bar is
// tall, and a little padding.
int captionWidth(const QWidget& box, const QString& caption, const QMargins& frame)
{
    const int bar = std::max(frame.top(), 20);
    return box.fontMetrics().horizontalAdvance(caption) * 6 / 5 + 4 * bar + 16;
}

}  // namespace

CentredMessageBox::CentredMessageBox(Icon icon, const QString& text, QWidget* owner)
    : QMessageBox(icon, Application->Title(), text, QMessageBox::Ok, owner)
{
}

void CentredMessageBox::showModal(Icon icon, const QString& text)
{
    const QPointer<CentredMessageBox> box = new CentredMessageBox(icon, text, boxOwner());
    box->exec();
    delete box.data();
}

void CentredMessageBox::showEvent(QShowEvent* event)
{
    if (event->spontaneous()) {
        QMessageBox::showEvent(event);
        return;
    }
    // The box is not yet mapped, so the frame can still be asked for. Qt sizes the box for its text (wrapping a
    // long one) and allows too little for the caption beside a title bar's buttons.
    const QMargins frame = frameExtentsBeforeMap(*this);
    widenForCaption(frame);
    QMessageBox::showEvent(event);
    const QPoint framePosition = screenCentredPosition(screen()->geometry(), size().grownBy(frame));
    setGeometry(QRect(framePosition + QPoint(frame.left(), frame.top()), size()));
}

// The row of buttons spans the box, so its minimum is the box's, and Qt still sizes the box for the text
// around it. A minimum on the text's label would take the place of the text's own, and the box would be
// sized for the caption and cut the text.
void CentredMessageBox::widenForCaption(const QMargins& frame)
{
    auto* buttons = findChild<QDialogButtonBox*>();
    if (!buttons)
        return;
    const QMargins margins = layout()->contentsMargins();
    buttons->setMinimumWidth(captionWidth(*this, windowTitle(), frame) - frame.left() - frame.right() -
                             margins.left() - margins.right());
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
