/*
 * Works out where an MPEG stream ends from the tag in its first frame, reading a few headers
 * instead of the whole file. ID3v2 tags are stepped over first, since their sizes give the frame's
 * offset; the frame header then tells how far in the tag lies. A check that fails gives no value.
 */
#include "Mp3InfoTag.h"

#include <cstddef>
#include <cstring>
#include <unistd.h>

namespace mci {
namespace {

// A short read counts as failure, so a buffer is used only when filled.
bool readAt(int fd, std::int64_t offset, unsigned char* buffer, std::size_t size)
{
    return ::pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The offset of the first byte behind the ID3v2 tags at the start of the file.
std::int64_t behindId3v2Tags(int fd)
{
    constexpr int mostTags = 4;  // a file that stacks more is left to the full scan
    std::int64_t offset = 0;
    unsigned char header[10];
    for (int tag = 0; tag < mostTags && readAt(fd, offset, header, sizeof header); ++tag) {
        if (std::memcmp(header, "ID3", 3) != 0 || ((header[6] | header[7] | header[8] | header[9]) & 0x80))
            break;
        // Seven bits a byte: 0, 0, 2, 1 is 2 * 128 + 1 = 257. The size leaves out the header, so
        // the offset moves on by 267, or by 277 with a footer.
        const std::int64_t size = header[6] << 21 | header[7] << 14 | header[8] << 7 | header[9];  // syncsafe
        const bool hasFooter = header[5] & 0x10;
        offset += sizeof header + size + (hasFooter ? sizeof header : 0);
    }
    return offset;
}

}  // namespace

std::optional<std::int64_t> infoTagStreamEnd(int fd)
{
    const std::int64_t frameStart = behindId3v2Tags(fd);
    constexpr std::size_t headerBytes = 4;
    constexpr std::size_t longestSideInfo = 32;
    constexpr std::size_t tagBytes = 16;  // "Xing" or "Info", flags, frame count, byte count
    // Sized for the longest side information, so the tag lies inside the buffer for the shorter
    // ones too.
    unsigned char frame[headerBytes + longestSideInfo + tagBytes];
    if (!readAt(fd, frameStart, frame, sizeof frame))
        return std::nullopt;

    const bool synced = frame[0] == 0xFF && (frame[1] & 0xE0) == 0xE0;
    const int version = frame[1] >> 3 & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5, 1: reserved
    const int layer = frame[1] >> 1 & 3;    // 1: Layer III
    const bool crcProtected = !(frame[1] & 1);
    if (!synced || version == 1 || layer != 1 || crcProtected)
        return std::nullopt;
    const bool mono = (frame[3] >> 6 & 3) == 3;
    // MPEG 1 stereo puts the tag at byte 4 + 32 = 36, MPEG 2 mono at 4 + 9 = 13.
    const std::size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);

    const unsigned char* tag = frame + headerBytes + sideInfo;
    if (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0)
        return std::nullopt;
    constexpr std::uint32_t hasFrameCount = 1;
    constexpr std::uint32_t hasByteCount = 2;
    const std::uint32_t flags = bigEndian32(tag + 4);
    if (!(flags & hasFrameCount) || !(flags & hasByteCount))
        return std::nullopt;
    // The byte count lies at 12 only behind a frame count, hence both flags are required.
    return frameStart + bigEndian32(tag + 12);
}

}  // namespace mci
