/*
 * Turns argv into a file to open or an exit status. A plain start returns straight after the first
 * parse; help, version and mistakes go on to a short-lived QCoreApplication and a second parse,
 * then print.
 */
#include "CommandLine.h"

#include "vcl/Translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int wrongUsage = 2;

}  // namespace

CommandLine readCommandLine(int argc, char** argv)
{
    QStringList arguments;
    // argv[0] goes in too: parse() takes the first entry for the program's name and skips it.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Проигрыватель файлов MP3 и WAV."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку и выйти."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версию и выйти."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("ФАЙЛ"),
                                 QStringLiteral("Файл MP3 или WAV: он сразу зазвучит, как выбранный в окне открытия."),
                                 QStringLiteral("[ФАЙЛ]"));
    // parse() only reports a mistake, where process() would print and exit by itself.
    const bool parsed = parser.parse(arguments);
    const QStringList files = parser.positionalArguments();
    if (parsed && !parser.isSet(help) && !parser.isSet(version) && files.size() <= 1)
        return {files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath(), std::nullopt};

    // Qt starts only here, where the program prints and ends: without a window, so also without a display. Its
    // own words in the help ("Usage", "Options") and its errors come from its Russian catalogue.
    QCoreApplication core(argc, argv);
    vcl::installQtTranslations();
    // The outcome is the same, so `parsed` still holds, but error texts put together while parsing
    // now come out translated.
    parser.parse(arguments);
    // Help goes before version, and either one before a surplus file: `-v a b` prints the version
    // with status 0.
    if (parsed && parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return {{}, 0};
    }
    if (parsed && parser.isSet(version)) {
        std::printf("Tembrolo %s\n", TEMBROLO_VERSION);
        return {{}, 0};
    }
    // A line that parsed gets here only with two or more files.
    const QString error = parsed ? QStringLiteral("можно открыть только один файл.") : parser.errorText();
    std::fprintf(stderr, "%s: %s\nСправка: %s --help\n", argv[0], error.toLocal8Bit().constData(), argv[0]);
    return {{}, wrongUsage};
}
