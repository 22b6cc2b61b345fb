/*
 * Decides when each button of the media bar can be used, from a constant table with one row per
 * button. isUsable combines a row's mode flags with the capability it points to, and
 * accessibleName reads the row's name. A row is found by using the enum's value as an index, so
 * the table has to keep the order that the static_assert checks.
 */
#include "MediaButton.h"

#include <iterator>

namespace vcl {
namespace {

struct ButtonTraits {
    MediaButton button;
    bool whenStopped;
    bool whenPlaying;
    bool whenPaused;
    // A pointer to member: the row names the capability, and isUsable reads it from the device's
    // own set.
    bool mci::Capabilities::*needs;
    const char* name;
};

// Nothing is usable while no file is open. Play resumes a pause; Pause toggles.
constexpr ButtonTraits traits[] = {
    //                  stopped playing paused  needs
    {MediaButton::Play,   true,  false, true,  &mci::Capabilities::canPlay,   "Воспроизведение"},
    {MediaButton::Pause,  false, true,  true,  &mci::Capabilities::canPause,  "Пауза"},
    {MediaButton::Stop,   false, true,  true,  &mci::Capabilities::canPlay,   "Стоп"},
    {MediaButton::Next,   true,  true,  true,  &mci::Capabilities::canSeek,   "В конец"},
    {MediaButton::Prev,   true,  true,  true,  &mci::Capabilities::canSeek,   "В начало"},
    {MediaButton::Step,   true,  true,  true,  &mci::Capabilities::canSeek,   "Шаг вперёд"},
    {MediaButton::Back,   true,  true,  true,  &mci::Capabilities::canSeek,   "Шаг назад"},
    {MediaButton::Record, true,  true,  true,  &mci::Capabilities::canRecord, "Запись"},
    {MediaButton::Eject,  true,  true,  true,  &mci::Capabilities::canEject,  "Извлечь"},
};

static_assert([] {
    for (std::size_t i = 0; i < allMediaButtons.size(); ++i)
        if (traits[i].button != allMediaButtons[i])
            return false;
    return std::size(traits) == allMediaButtons.size();
}(), "one row per button, in the bar's order");

const ButtonTraits& traitsOf(MediaButton button) { return traits[static_cast<int>(button)]; }

}  // namespace

// Pause is refused on a stopped device whatever its capabilities, and on a playing one follows
// canPause. A mode other than these three matches no flag, so it leaves every button unusable.
bool isUsable(MediaButton button, mci::Mode mode, const mci::Capabilities& capabilities)
{
    const auto& t = traitsOf(button);
    const bool inMode = (mode == mci::Mode::Stopped && t.whenStopped) || (mode == mci::Mode::Playing && t.whenPlaying)
                        || (mode == mci::Mode::Paused && t.whenPaused);
    return inMode && capabilities.*t.needs;
}

QString accessibleName(MediaButton button) { return QString::fromUtf8(traitsOf(button).name); }

}  // namespace vcl
