#include "MediaBarButton.h"

#include "MediaGlyphs.h"

#include <QPainter>
#include <qdrawutil.h>

namespace vcl {

MediaBarButton::MediaBarButton(MediaButton button, QWidget* parent) : QAbstractButton(parent), button_(button)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(vcl::accessibleName(button));
}

void MediaBarButton::setFocusMark(bool shown)
{
    if (focusMark_ == shown)
        return;
    focusMark_ = shown;
    update();
}

void MediaBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qDrawWinButton(&painter, rect(), palette(), isDown(), &palette().brush(QPalette::Button));

    // Whole logical pixels, so that the glyph's device pixels fall on the screen's.
    const QSize glyphSize = MediaGlyphs::designSize;
    QPoint glyphAt((width() - glyphSize.width()) / 2, (height() - glyphSize.height()) / 2);
    if (isDown())
        glyphAt += QPoint(1, 1);
    const auto form = isEnabled() ? MediaGlyphs::Form::Coloured : MediaGlyphs::Form::Greyed;
    const MediaGlyphs::Backdrop backdrop{palette().color(QPalette::Button), palette().color(QPalette::ButtonText)};
    painter.drawPixmap(glyphAt, MediaGlyphs::render(button_, form, glyphSize, devicePixelRatioF(), backdrop));

    if (focusMark_) {
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

}  // namespace vcl
