/*
 * Builds the Russian texts that the device's exceptions carry. Functions given a path put it
 * through quotedName, so a message shows the file's name and not its folders; those given an errno
 * value end with systemError's phrase. Texts about the sound output come in two layers: lower-case
 * reasons, and noAudioOutput, which puts the common beginning before a reason.
 */
#include "ErrorText.h"

#include "ErrorCodeText.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace mci::ErrorText {

// The result is a view into `path` and must not outlive it. Without a slash the whole path is the
// name; "/music/" gives an empty one.
std::string_view fileName(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

namespace {

std::string quotedName(std::string_view path)
{
    const auto name = fileName(path);
    // A path that ends in a slash has no last part, so it is quoted whole: "/music/" gives
    // «/music/», not empty quotes.
    return "«" + std::string(name.empty() ? path : name) + "»";
}

// "MP3" for "song.mp3": the type the file claims by its name.
std::string claimedType(std::string_view path)
{
    const auto name = fileName(path);
    const auto dot = name.find_last_of('.');
    // No dot, or a dot at the very end, claims no type. Only the last dot counts: "a.tar.gz" gives
    // "GZ".
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return {};
    std::string type(name.substr(dot + 1));
    // Only ASCII letters are raised. Bytes from 0x80 up belong to multi-byte UTF-8 characters and
    // pass unchanged, since changing them one at a time could break the character. The unsigned
    // parameter matters too: toupper is undefined for negative values other than EOF.
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c); });
    return type;
}

}  // namespace

std::string noFileChosen() { return "Файл не выбран"; }

std::string notFound(std::string_view path) { return "Файл " + quotedName(path) + " не найден"; }

std::string notRegularFile(std::string_view path)
{
    return quotedName(path) + " — не обычный файл (папка, канал или устройство)";
}

std::string noPermission(std::string_view path) { return "Нет доступа к файлу " + quotedName(path); }

std::string unreadable(std::string_view path, int errnoValue)
{
    return "Не удалось прочитать файл " + quotedName(path) + ": " + systemError(errnoValue);
}

std::string empty(std::string_view path) { return "Файл " + quotedName(path) + " пуст"; }

std::string unsupportedType(std::string_view path)
{
    return "Тип файла " + quotedName(path) + " не поддерживается";
}

std::string damaged(std::string_view path)
{
    const auto type = claimedType(path);
    return "Файл " + quotedName(path) + " повреждён или не является файлом " + type;
}

std::string changedWhilePlaying(std::string_view path)
{
    return "Файл " + quotedName(path) + " изменился во время воспроизведения";
}

std::string changedSinceOpened(std::string_view path)
{
    return "Файл " + quotedName(path) + " изменился с тех пор, как был открыт: откройте его снова";
}

std::string cannotSeek(std::string_view path)
{
    return "В файле " + quotedName(path) + " нельзя перейти к другому месту: его можно играть только с начала";
}

std::string noAudioOutput(std::string_view reason) { return "Нет вывода звука: " + std::string(reason); }

// Already includes noAudioOutput's beginning, so the result must not be wrapped in it again.
std::string noSoundServer(std::string_view detail)
{
    return noAudioOutput("не удалось подключиться к звуковому серверу (" + std::string(detail) + ")");
}

// Only a reason, in lower case and without a beginning, to follow the colon in noAudioOutput.
std::string outputsStillClosing() { return "слишком много выводов ещё закрывается"; }

// A reason as well: SoundServerSilent passes it through noAudioOutput. The abbreviated "с" for
// seconds stays the same after any number, where the full Russian word would have to change its
// ending.
std::string soundServerSilent(int seconds)
{
    return "звуковой сервер не отвечает " + std::to_string(seconds) + " с";
}

std::string soundServerGone(int seconds)
{
    return "звуковой сервер пропал и не вернулся за " + std::to_string(seconds) + " с";
}

std::string openTimedOut(std::string_view path, int seconds)
{
    return "Файл " + quotedName(path) + " не читается: нет ответа за " + std::to_string(seconds) + " с";
}

std::string outOfMemory(std::string_view path)
{
    return "Недостаточно памяти, чтобы воспроизвести файл " + quotedName(path);
}

std::string noThread(std::string_view path, int errnoValue)
{
    return "Не удалось запустить воспроизведение файла " + quotedName(path) + ": " + systemError(errnoValue);
}

std::string notOpen() { return "Устройство не открыто"; }

}  // namespace mci::ErrorText
