#include "TMediaPlayer.h"

#include "EMCIDeviceError.h"
#include "FirstEvent.h"
#include "MediaBarButton.h"
#include "TApplication.h"

#include <QFile>
#include <QKeyEvent>

#include <algorithm>

using vcl::MediaButton;

TMediaPlayer::TMediaPlayer(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Управление воспроизведением"));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const MediaButton button = vcl::allMediaButtons[i];
        buttons_[i] = new vcl::MediaBarButton(button, this);
        connect(buttons_[i], &QAbstractButton::clicked, this, [this, i, button] {
            moveFocusMark(int(i));
            Press(button);
        });
    }
    updateButtons();
    // Once the bar is on the screen, what the device plays through is made ready in the background, before the
    // user can have chosen a file; start-up does not wait for it.
    vcl::afterFirstPaint(*this, *this, [] { mci::prepareMediaDevices(); });

    // The device calls this on its own thread. The bar is touched only on the UI thread, through a queued call
    // that Qt drops if the bar is gone by then; the destructor closes the device before the bar goes, so the
    // call is never posted to a destroyed bar.
    device_->setCompletionHandler([this] {
        QMetaObject::invokeMethod(this, [this] { updateButtons(); }, Qt::QueuedConnection);
    });
    // Playback that could not start, or stopped short of the end: the buttons show where it is, and the error box
    // says why, as it does for every other failure.
    device_->setFailureHandler([this](const std::string& text) {
        QMetaObject::invokeMethod(
            this,
            [this, message = QString::fromStdString(text)] {
                errorMessage_ = message;
                updateButtons();
                Application->ShowException(message);
            },
            Qt::QueuedConnection);
    });
}

TMediaPlayer::~TMediaPlayer() { device_->close(); }

void TMediaPlayer::Open()
{
    try {
        device_->open(QFile::encodeName(fileName_).toStdString());
    } catch (const std::exception& failure) {
        device_->close();
        updateButtons();
        throw EMCIDeviceError::fromDevice(failure);
    }
    errorMessage_.clear();
    updateButtons();
}

void TMediaPlayer::Play()
{
    requireOpen();
    recordingErrors([this] { playFromCurrentPosition(); });
}

void TMediaPlayer::Stop()
{
    requireOpen();
    recordingErrors([this] { device_->stop(); });
}

void TMediaPlayer::requireOpen() const
{
    if (device_->mode() == mci::Mode::NotOpen)
        throw EMCIDeviceError::notOpen();
}

template <typename Operation>
void TMediaPlayer::recordingErrors(Operation operation)
{
    // Also what keeps an exception from a button's click out of Qt's frames.
    try {
        operation();
        errorMessage_.clear();
    } catch (const std::exception& failure) {
        errorMessage_ = QString::fromUtf8(EMCIDeviceError::fromDevice(failure).what());
    }
    updateButtons();
}

void TMediaPlayer::Press(MediaButton button)
{
    if (!vcl::isUsable(button, device_->mode(), device_->capabilities()))
        return;
    recordingErrors([this, button] {
        switch (button) {
        case MediaButton::Play: playFromCurrentPosition(); break;
        case MediaButton::Pause:
            if (device_->mode() == mci::Mode::Paused)
                device_->resume();
            else
                device_->pause();
            break;
        case MediaButton::Stop: device_->stop(); break;
        case MediaButton::Next: device_->seek(device_->length()); break;
        case MediaButton::Prev: device_->seek(0); break;
        case MediaButton::Step: seekBy(device_->length() / 10); break;
        case MediaButton::Back: seekBy(-device_->length() / 10); break;
        case MediaButton::Record:
        case MediaButton::Eject: break;  // never usable: the device can neither record nor eject
        }
    });
}

void TMediaPlayer::playFromCurrentPosition()
{
    if (device_->position() >= device_->length())
        device_->seek(0);
    device_->play();
}

void TMediaPlayer::seekBy(std::int64_t frames) { device_->seek(device_->position() + frames); }

void TMediaPlayer::SeekTo(std::int64_t frame)
{
    requireOpen();
    recordingErrors([this, frame] { device_->seek(frame); });
}

void TMediaPlayer::updateButtons()
{
    const mci::Mode mode = device_->mode();
    const mci::Capabilities capabilities = device_->capabilities();
    for (auto* button : buttons_)
        button->setEnabled(vcl::isUsable(button->button(), mode, capabilities));
    emit Changed();
}

QSize TMediaPlayer::sizeHint() const { return {253, 30}; }

void TMediaPlayer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: moveFocusMark(focused_ - 1); break;
    case Qt::Key_Right: moveFocusMark(focused_ + 1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            buttons_[std::size_t(focused_)]->click();  // a greyed button ignores it
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TMediaPlayer::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    showFocusMark();
}

void TMediaPlayer::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    showFocusMark();
}

void TMediaPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The buttons share the width; the odd pixels go one to a button.
    const int count = int(buttons_.size());
    for (int i = 0; i < count; ++i) {
        const int left = i * width() / count;
        const int right = (i + 1) * width() / count;
        buttons_[std::size_t(i)]->setGeometry(left, 0, right - left, height());
    }
}

void TMediaPlayer::moveFocusMark(int to)
{
    const int clamped = std::clamp(to, 0, int(buttons_.size()) - 1);
    if (clamped == focused_)
        return;
    focused_ = clamped;
    showFocusMark();
}

void TMediaPlayer::showFocusMark()
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFocusMark(hasFocus() && int(i) == focused_);
}
