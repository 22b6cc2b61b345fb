#pragma once

#include "mci/MediaDevice.h"

#include <QString>

#include <array>

namespace vcl {

// The media bar's buttons, in their order from left to right.
enum class MediaButton { Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject };

inline constexpr std::array allMediaButtons{
    MediaButton::Play, MediaButton::Pause, MediaButton::Stop, MediaButton::Next, MediaButton::Prev,
    MediaButton::Step, MediaButton::Back,  MediaButton::Record, MediaButton::Eject,
};

// Whether the bar offers `button` for a device in `mode` that has `capabilities`.
bool isUsable(MediaButton button, mci::Mode mode, const mci::Capabilities& capabilities);

// What a screen reader calls the button.
QString accessibleName(MediaButton button);

}  // namespace vcl
