#pragma once

#include <string>
#include <string_view>

// The user-facing texts of the device's failures, in one place so they read alike.
// `path` is the path as given; the texts name only its last component.
namespace mci::ErrorText {

// The path's last component: what the texts, and the sound server's stream, call the file.
std::string_view fileName(std::string_view path);

std::string noFileChosen();
std::string notFound(std::string_view path);
std::string notRegularFile(std::string_view path);
std::string noPermission(std::string_view path);
std::string unreadable(std::string_view path, int errnoValue);
std::string empty(std::string_view path);
std::string unsupportedType(std::string_view path);
std::string damaged(std::string_view path);
std::string changedWhilePlaying(std::string_view path);
std::string changedSinceOpened(std::string_view path);
std::string cannotSeek(std::string_view path);
std::string noAudioOutput(std::string_view reason);
std::string noSoundServer(std::string_view detail);
std::string outputsStillClosing();
std::string soundServerSilent(int seconds);
std::string soundServerGone(int seconds);
std::string openTimedOut(std::string_view path, int seconds);
std::string outOfMemory(std::string_view path);
std::string noThread(std::string_view path, int errnoValue);
std::string notOpen();

}  // namespace mci::ErrorText
