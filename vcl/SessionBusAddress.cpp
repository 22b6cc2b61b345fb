#include "SessionBusAddress.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {
namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value with its %XX escapes undone; nullopt for a broken escape, which makes libdbus refuse the whole address.
std::optional<std::string> unescaped(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            text += value[i];
            continue;
        }
        const int high = i + 2 < value.size() ? hexDigit(value[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(value[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        text += char(high * 16 + low);
        i += 2;
    }
    return text;
}

std::optional<BusSocket> socketOf(std::string_view name, bool abstract)
{
    BusSocket socket;
    socket.address.sun_family = AF_UNIX;
    // An abstract name begins with a nul byte and has no terminating one; a path has one.
    const std::size_t offset = abstract ? 1 : 0;
    if (name.empty() || offset + name.size() + (abstract ? 0 : 1) > sizeof socket.address.sun_path)
        return std::nullopt;
    std::memcpy(socket.address.sun_path + offset, name.data(), name.size());
    socket.length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + name.size() + (abstract ? 0 : 1));
    return socket;
}

// The part of `rest` before the first `separator`, taken off `rest` with the separator.
std::string_view takePart(std::string_view& rest, char separator)
{
    const std::size_t end = rest.find(separator);
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

// Adds what libdbus would try for one entry, "method:key=value,…", to `sockets`: false where it does not parse.
bool addEntry(std::string_view text, std::vector<std::optional<BusSocket>>& sockets)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::optional<std::string> path, abstract;
    std::string_view keys = text.substr(colon + 1);
    while (!keys.empty()) {
        const std::string_view pair = takePart(keys, ',');
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0)
            return false;
        std::optional<std::string> value = unescaped(pair.substr(equals + 1));
        if (!value)
            return false;
        if (pair.substr(0, equals) == "path")
            path = std::move(value);
        else if (pair.substr(0, equals) == "abstract")
            abstract = std::move(value);
    }
    if (text.substr(0, colon) != "unix") {
        sockets.emplace_back(std::nullopt);
        return true;
    }
    // A client needs exactly one of the two; libdbus passes over an entry without (a server's tmpdir=, say).
    std::optional<BusSocket> socket;
    if (path.has_value() != abstract.has_value())
        socket = path ? socketOf(*path, false) : socketOf(*abstract, true);
    if (socket)
        sockets.emplace_back(socket);
    return true;
}

}  // namespace

std::vector<std::optional<BusSocket>> busSockets(std::string_view address)
{
    std::vector<std::optional<BusSocket>> sockets;
    while (!address.empty()) {
        const std::string_view text = takePart(address, ';');
        if (!text.empty() && !addEntry(text, sockets))
            return {};
    }
    return sockets;
}

std::vector<std::optional<BusSocket>> sessionBusSockets()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return busSockets(address);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != getuid())
        return {};
    if (std::optional<BusSocket> socket = socketOf(path, false))
        return {socket};
    return {};
}

}  // namespace vcl
