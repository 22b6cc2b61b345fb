#include "TForm.h"

#include "ELayoutError.h"
#include "FrameExtents.h"
#include "HandlerBinding.h"
#include "ScreenPlacement.h"
#include "TApplication.h"

#include <QCloseEvent>
#include <QDynamicPropertyChangeEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <utility>

namespace {

// The one BorderStyle this layer knows.
const QLatin1String toolWindowStyle("bsSizeToolWin");

// The value of a form setting, checked against the only value this layer gives a meaning; empty when the
// layout leaves the setting out.
QString formSetting(const TForm& form, const char* name, QLatin1String known)
{
    const QVariant value = form.property(name);
    if (value.isValid() && value.toString() != known)
        throw ELayoutError(QStringLiteral("%1: %2 \"%3\" is not supported (only \"%4\" is)")
                               .arg(form.objectName(), QLatin1String(name), value.toString(), known)
                               .toStdString());
    return value.toString();
}

}  // namespace

TForm::TForm() = default;

TForm::TForm(std::function<void()> setupLayoutOnFirstShow)
    : setupLayoutOnFirstShow_(std::move(setupLayoutOnFirstShow))
{
}

void TForm::Adopted()
{
    adopted_ = true;
    if (!setupLayoutOnFirstShow_)
        Loaded();
}

void TForm::makeDeferredControls()
{
    if (!setupLayoutOnFirstShow_)
        return;
    const auto setupLayout = std::exchange(setupLayoutOnFirstShow_, nullptr);
    setupLayout();
    if (adopted_)
        Loaded();
}

void TForm::Loaded()
{
    outerSize_ = size();
    applyBorderStyle();
    centreOnFirstShow_ = !formSetting(*this, "Position", QLatin1String("poScreenCenter")).isEmpty();
    for (QLabel* label : findChildren<QLabel*>())
        label->adjustSize();
    // Enter presses the focused push button, as Space does, as on the desktop the layouts were made for.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(true);
    // The layouts pad some captions with spaces to place them; a screen reader says the words alone.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->accessibleName().isEmpty() && button->text() != button->text().trimmed())
            button->setAccessibleName(button->text().trimmed());
    for (QGroupBox* group : findChildren<QGroupBox*>())
        if (group->accessibleName().isEmpty() && group->title() != group->title().trimmed())
            group->setAccessibleName(group->title().trimmed());
    designedTextColours_.emplace(*this);
    designedTextColours_->fit();
    vcl::bindHandlers(*this);
}


void TForm::applyBorderStyle()
{
    // A tool window's frame: a title and the close box, neither minimise nor maximise. Still a window of its own
    // (not Qt's Tool), so the main form keeps its task-bar entry.
    if (!formSetting(*this, "BorderStyle", toolWindowStyle).isEmpty())
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// A layout gives the form's own settings before it makes the controls: once the frame's style is known, the
// window manager is asked what frame it will put around the form, and answers while the controls are made.
// (A style this layer does not know is left to Loaded, which says so.)
bool TForm::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange && !frameRequest_
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "BorderStyle"
        && property("BorderStyle").toString() == toolWindowStyle) {
        applyBorderStyle();
        frameRequest_.emplace(*this);
    }
    return QMainWindow::event(event);
}

void TForm::Show()
{
    // Before show(), so that a fault in a put-off layout reaches the caller instead of unwinding through Qt.
    makeDeferredControls();
    show();
    raise();
    activateWindow();
}

void TForm::Close()
{
    close();
}

void TForm::setVisible(bool visible)
{
    if (visible && !shownBefore_) {
        makeDeferredControls();
        shownBefore_ = true;
        placeOnFirstShow();
    }
    QMainWindow::setVisible(visible);
}

void TForm::placeOnFirstShow()
{
    if (!outerSize_.isValid())
        return;  // not created through Application->CreateForm: no layout size to keep
    if (!frameRequest_)
        frameRequest_.emplace(*this);
    const QMargins frame = frameRequest_->answer();
    // A frame thicker than the layout was made for (a desktop's tall title bar) makes the window larger rather
    // than hide the controls: the client never shrinks below what the layout places in it.
    const QSize clientSize = outerSize_.shrunkBy(frame).expandedTo(layoutExtent());
    if (!centreOnFirstShow_) {
        resize(clientSize);
        return;
    }
    // Placed by the client's corner: the native window exists already (asking for the frame made it), and
    // from then on Qt positions it by its client area, so move() would put the client where the frame goes.
    const QPoint framePosition = vcl::screenCentredPosition(screen()->geometry(), outerSize_);
    setGeometry(QRect(framePosition + QPoint(frame.left(), frame.top()), clientSize));
}

QSize TForm::layoutExtent() const
{
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    const QRect controls = centralWidget() ? centralWidget()->childrenRect() : QRect();
    return QSize(controls.right() + 1, menuHeight + controls.bottom() + 1);
}

void TForm::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (Application->MainForm() == this)
        Application->Terminate();
}

void TForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The form's palette follows the scheme, so this is the desktop switching schemes. Queued: by then every
    // control has taken the new faces.
    if (event->type() == QEvent::PaletteChange && designedTextColours_)
        QMetaObject::invokeMethod(this, [this] { designedTextColours_->fit(); }, Qt::QueuedConnection);
}
