#pragma once

#include <QString>

namespace vcl {

// The application's title: the executable's file name without its folder, cut before its first ".",
// with every character after the first in lower case ("/opt/TEMBROLO.EXE" → "Tembrolo").
QString titleFromExecutablePath(const QString& path);

// The path of the running binary (/proc/self/exe), whatever argv[0] claims.
QString runningExecutablePath();

}  // namespace vcl
