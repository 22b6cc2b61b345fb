#pragma once

#include <QString>

#include <optional>

// What the program is asked on its command line: `Tembrolo [FILE]`, as a file manager's "Open with" starts it.
struct CommandLine {
    QString file;                    // absolute; played once the main window shows, as if chosen in the dialog
    std::optional<int> exitStatus;   // the program ends at once with it: it has printed its help, its version,
                                     // or why the command line is wrong
};

// Reads the arguments. Prints the help or the version to standard output (status 0), or a wrong option or a
// second file to standard error (status 2). Needs no display.
CommandLine readCommandLine(int argc, char** argv);
