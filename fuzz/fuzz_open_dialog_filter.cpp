// The open dialog's filter parser (vcl/OpenDialogFilter): the input, as UTF-8, up to a first NUL byte is the
// "Name|pattern|..." filter; what follows it, if anything, is a selection to look up in the parsed list.
#include "vcl/OpenDialogFilter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition, const char* broken)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz harness: the filter parser broke its contract: %s\n", broken);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const auto* nul = static_cast<const char*>(std::memchr(text, 0, size));
    const auto filterBytes = static_cast<qsizetype>(nul ? nul - text : static_cast<std::ptrdiff_t>(size));
    const QString filter = QString::fromUtf8(text, filterBytes);

    const QStringList parts = filter.split(QLatin1Char('|'));
    const QStringList nameFilters = vcl::nameFiltersFromFilter(filter);
    require(nameFilters.size() == parts.size() / 2, "one entry for each name with a pattern");
    for (qsizetype i = 0; i < nameFilters.size(); ++i) {
        const QString& entry = nameFilters[i];
        require(entry.startsWith(parts[2 * i]) && entry.endsWith(QLatin1Char(')')), "entry is \"Name (patterns)\"");
        const int index = vcl::filterIndexOf(nameFilters, entry);
        require(index >= 1 && index <= i + 1, "an entry is found at its place or at an equal one before it");
    }
    if (nul) {
        const QString selected = QString::fromUtf8(nul + 1, static_cast<qsizetype>(size) - filterBytes - 1);
        const int index = vcl::filterIndexOf(nameFilters, selected);
        require(index >= 0 && index <= nameFilters.size(), "an index within the list or 0");
    }
    return 0;
}
