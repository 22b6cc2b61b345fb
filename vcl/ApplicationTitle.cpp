#include "ApplicationTitle.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace vcl {

QString titleFromExecutablePath(const QString& path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    // The first character stays as it is, even when it takes two UTF-16 units.
    const qsizetype firstLength = !name.isEmpty() && name.front().isHighSurrogate() ? 2 : 1;
    return name.left(firstLength) + name.mid(firstLength).toLower();
}

QString runningExecutablePath()
{
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QFile::decodeName(target.c_str());
}

}  // namespace vcl
