#include "MediaBarButton.h"

#include "MediaGlyphs.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <qdrawutil.h>

namespace vcl {
namespace {

// What a screen reader learns of a button of the bar: a button that can be pressed, focused while the bar's mark
// is on it (the bar itself keeps the keyboard focus), so that it says what Space or Enter will press.
class MediaBarButtonAccessible final : public QAccessibleWidget {
public:
    explicit MediaBarButtonAccessible(MediaBarButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        state.focused = button()->hasFocusMark();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->click();
    }

private:
    MediaBarButton* button() const { return static_cast<MediaBarButton*>(widget()); }
};

QAccessibleInterface* accessibleMediaBarButton(const QString& className, QObject* object)
{
    if (className != QLatin1String(MediaBarButton::staticMetaObject.className()))
        return nullptr;
    return new MediaBarButtonAccessible(static_cast<MediaBarButton*>(object));
}

}  // namespace

MediaBarButton::MediaBarButton(MediaButton button, QWidget* parent) : QAbstractButton(parent), button_(button)
{
    static const bool accessible = (QAccessible::installFactory(accessibleMediaBarButton), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(vcl::accessibleName(button));
}

void MediaBarButton::setFocusMark(bool shown)
{
    if (focusMark_ == shown)
        return;
    focusMark_ = shown;
    update();
    QAccessible::State focused;
    focused.focused = true;
    QAccessibleStateChangeEvent changed(this, focused);
    QAccessible::updateAccessibility(&changed);
    if (shown) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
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
