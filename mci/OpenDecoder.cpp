/*
 * Turns a path into a decoder: opens the file, checks what was opened, picks the decoder from a
 * table by the name's extension and hands the descriptor over. Until that hand-over the descriptor
 * is a bare int, so the checks after the open leave through one helper that closes it and throws
 * DeviceError.
 */
#include "Decoder.h"

#include "DeviceError.h"
#include "ErrorText.h"
#include "Mpg123Decoder.h"
#include "SndfileDecoder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace mci {
namespace {

struct KnownType {
    std::string_view extension;  // lower case
    std::optional<SndfileDecoder::Container> container;  // none: MPEG audio, read by libmpg123
};

constexpr KnownType knownTypes[] = {
    {"mp3", std::nullopt},
    {"wav", SndfileDecoder::Container::Wav},
    {"wave", SndfileDecoder::Container::Wav},
    {"flac", SndfileDecoder::Container::Flac},
    {"ogg", SndfileDecoder::Container::Ogg},
    {"oga", SndfileDecoder::Container::Ogg},
    {"opus", SndfileDecoder::Container::Ogg},
    {"aif", SndfileDecoder::Container::Aiff},
    {"aiff", SndfileDecoder::Container::Aiff},
};

// The type by the name's extension, in any case; whether the content matches is the decoder's to check.
const KnownType* typeByName(std::string_view path)
{
    const auto name = ErrorText::fileName(path);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return nullptr;
    // Only the last dot counts: "a.b.MP3" gives "MP3", then "mp3". A name ending in a dot gives an
    // empty extension, which no entry matches.
    std::string extension(name.substr(dot + 1));
    // Only ASCII letters change, whatever the locale; the bytes of UTF-8 characters pass through
    // as they are.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    const auto known = std::find_if(std::begin(knownTypes), std::end(knownTypes),
                                    [&](const KnownType& type) { return type.extension == extension; });
    return known == std::end(knownTypes) ? nullptr : known;
}

std::string openFailureText(const std::string& path, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ErrorText::notFound(path);
    case EACCES:
    case EPERM:
        return ErrorText::noPermission(path);
    default:
        return ErrorText::unreadable(path, error);
    }
}

// The caller's text is complete before the close, which could overwrite the errno it reports.
[[noreturn]] void refuse(int fd, const std::string& text)
{
    ::close(fd);
    throw DeviceError(text);
}

}  // namespace

std::unique_ptr<Decoder> openDecoder(const std::string& path)
{
    if (path.empty())
        throw DeviceError(ErrorText::noFileChosen());

    // Non-blocking, so that opening a FIFO with no writer returns at once; it is refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw DeviceError(openFailureText(path, errno));

    struct stat status {};
    // Asks the descriptor, not the path, so the answer holds for the opened file even if the name
    // now leads elsewhere.
    if (::fstat(fd, &status) != 0)
        refuse(fd, ErrorText::unreadable(path, errno));
    if (!S_ISREG(status.st_mode))
        refuse(fd, ErrorText::notRegularFile(path));
    const KnownType* type = typeByName(path);
    if (!type)
        refuse(fd, ErrorText::unsupportedType(path));
    if (status.st_size == 0)
        refuse(fd, ErrorText::empty(path));

    // F_SETFL replaces the status flags as a whole, so the current ones are read first and only
    // O_NONBLOCK is dropped.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        refuse(fd, ErrorText::unreadable(path, errno));

    std::unique_ptr<Decoder> decoder;
    // Tests whether a container is set, not which: an enumerator of value 0 still counts.
    if (type->container)
        decoder = std::make_unique<SndfileDecoder>(fd, path, *type->container);
    else
        decoder = std::make_unique<Mpg123Decoder>(fd, path, status.st_size);
    decoder->watchFile(FileWatch(fd, status));
    return decoder;
}

}  // namespace mci
