#include "CentredMessageBox.h"

#include "FrameExtents.h"
#include "ScreenPlacement.h"
#include "TApplication.h"

#include <QScreen>
#include <QShowEvent>

namespace vcl {

CentredMessageBox::CentredMessageBox(Icon icon, const QString& text)
    : QMessageBox(icon, Application->Title(), text, QMessageBox::Ok)
{
}

void CentredMessageBox::showEvent(QShowEvent* event)
{
    // The box settles its size here; it is not yet mapped, so the frame can still be asked for.
    QMessageBox::showEvent(event);
    if (event->spontaneous())
        return;
    const QMargins frame = frameExtentsBeforeMap(*this);
    const QPoint framePosition = screenCentredPosition(screen()->geometry(), size().grownBy(frame));
    setGeometry(QRect(framePosition + QPoint(frame.left(), frame.top()), size()));
}

}  // namespace vcl
