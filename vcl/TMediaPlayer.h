#pragma once

#include "MediaButton.h"
#include "mci/MediaDevice.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

namespace vcl {
class MediaBarButton;
}

// The media control bar: nine buttons over one media device, which it owns while a file is open.
// It keeps the classic defaults: all nine buttons shown, coloured while usable; the bar greys what the
// device cannot do in its current mode (everything while nothing is open); Play at the end starts from the
// beginning; nothing is opened until Open; the device is chosen by the file's extension and not shared.
//
// Failures of Open and of calls with nothing open are raised as EMCIDeviceError; a device error in Play,
// Stop or one of the bar's own buttons is recorded in ErrorMessage instead. Where playback stops by itself short
// of the end, which the device finds after Play has returned (no sound output opens, the sound server went away,
// the file broke off while playing), the bar records it and shows it in the error box.
class TMediaPlayer : public QWidget {
    Q_OBJECT

public:
    explicit TMediaPlayer(QWidget* parent = nullptr);
    ~TMediaPlayer() override;

    // The file that the next Open opens.
    QString FileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }

    // Closes what is open, then opens FileName. On failure nothing is left open.
    void Open();
    // Plays from the current position (from the start when at the end) and returns at once.
    void Play();
    // Halts playback and returns to the start.
    void Stop();

    // Does what the bar's `button` does when clicked, greyed or not: a greyed one does nothing.
    void Press(vcl::MediaButton button);
    // Moves to `frame` (clamped to the file), as the bar's seeking buttons do.
    void SeekTo(std::int64_t frame);

    mci::Mode Mode() const { return device_->mode(); }
    mci::Capabilities Capabilities() const { return device_->capabilities(); }
    std::int64_t Position() const { return device_->position(); }  // in frames
    std::int64_t Length() const { return device_->length(); }
    int SampleRate() const { return device_->format().sampleRate; }  // 0 while nothing is open
    mci::Tags Tags() const { return device_->tags(); }
    // The device's text for the last error that was recorded rather than raised; empty after a success.
    QString ErrorMessage() const { return errorMessage_; }

    QSize sizeHint() const override;

signals:
    // The mode, the file or what the device can do may have changed: after every call, and when playback ends.
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void requireOpen() const;
    // Runs a device operation, recording its error instead of raising it, and brings the buttons up to date.
    template <typename Operation>
    void recordingErrors(Operation operation);
    void playFromCurrentPosition();
    void seekBy(std::int64_t frames);
    void updateButtons();
    void moveFocusMark(int to);
    void showFocusMark();

    const std::unique_ptr<mci::MediaDevice> device_ = mci::makeMediaDevice();
    QString fileName_;
    QString errorMessage_;
    std::array<vcl::MediaBarButton*, vcl::allMediaButtons.size()> buttons_{};
    int focused_ = 0;
};
