// The Debian package as cpack builds it and dpkg -x unpacks it (build_package.sh): the files it installs, its
// icons pixel by pixel, its menu entry, what lintian and the desktop's validators say of it, what it depends on,
// and that every version it states is the project's.
#include "PixelBlocks.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString packageOut = QStringLiteral(TEMBROLO_PACKAGE_OUT);
const QString root = packageOut + QStringLiteral("/root");
const QList<int> iconSides{16, 32, 48, 64, 128, 256};

QString iconPath(int side) { return QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/tembrolo.png").arg(side); }

QString installed(const QString& path) { return root + QLatin1Char('/') + path; }

// Everything the package installs, relative to the root.
QStringList expectedFiles()
{
    QStringList files{
        QStringLiteral("usr/bin/Tembrolo"),
        QStringLiteral(TEMBROLO_AUDIO_MODULE),
        QStringLiteral("usr/share/applications/org.example.tembrolo.desktop"),
        QStringLiteral("usr/share/metainfo/org.example.tembrolo.metainfo.xml"),
        QStringLiteral("usr/share/man/man1/Tembrolo.1.gz"),
        QStringLiteral("usr/share/doc/tembrolo/copyright"),
        QStringLiteral("usr/share/doc/tembrolo/changelog.gz"),
    };
    for (const int side : iconSides)
        files << iconPath(side);
    return files;
}

QString packageFile()
{
    const QStringList packages = QDir(packageOut).entryList({QStringLiteral("tembrolo_*.deb")}, QDir::Files);
    return packages.size() == 1 ? packageOut + QLatin1Char('/') + packages.front() : QString();
}

struct Finished {
    int exitCode = -1;  // -1: did not start or did not end normally
    QString output;
};

Finished run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, program + QStringLiteral(" does not start: ") + process.errorString()};
    if (!process.waitForFinished(60'000))
        return {-1, program + QStringLiteral(" did not finish within 60 s")};
    const QString output = QString::fromLocal8Bit(process.readAll());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, output};
}

// One field of the package's control file, as dpkg-deb reads it.
QString controlField(const QString& field)
{
    const Finished finished = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), packageFile(), field});
    return finished.exitCode == 0 ? finished.output.trimmed() : QString();
}

// The package names of a relation field, alternatives included: "a (>= 1), b | c" gives a, b and c.
QStringList packagesIn(const QString& relations)
{
    QStringList names;
    for (const QString& relation : relations.split(QRegularExpression(QStringLiteral("[,|]")), Qt::SkipEmptyParts))
        names << relation.trimmed().section(QLatin1Char(' '), 0, 0);
    return names;
}

QString gunzipped(const QString& path)
{
    const Finished finished = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return finished.exitCode == 0 ? finished.output : QString();
}

// The keys of the desktop entry's [Desktop Entry] group.
QMap<QString, QString> desktopEntryKeys()
{
    QFile file(installed(QStringLiteral("usr/share/applications/org.example.tembrolo.desktop")));
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// The newest release the AppStream entry names (the first one listed).
QString newestMetainfoRelease()
{
    QFile file(installed(QStringLiteral("usr/share/metainfo/org.example.tembrolo.metainfo.xml")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("release"))
            return xml.attributes().value(QLatin1String("version")).toString();
    return {};
}

// The version in the first line of a Debian changelog: "tembrolo (0.1.0) unstable; urgency=medium".
QString newestChangelogVersion()
{
    const QString changelog = gunzipped(installed(QStringLiteral("usr/share/doc/tembrolo/changelog.gz")));
    return QRegularExpression(QStringLiteral("^tembrolo \\(([^)]+)\\)")).match(changelog).captured(1);
}

// The version in the manual page's title line: .TH TEMBROLO 1 DATE "Tembrolo 0.1.0" ...
QString manualPageVersion()
{
    const QString page = gunzipped(installed(QStringLiteral("usr/share/man/man1/Tembrolo.1.gz")));
    return QRegularExpression(QStringLiteral("^\\.TH .*\"Tembrolo ([^\"]+)\""), QRegularExpression::MultilineOption)
        .match(page)
        .captured(1);
}

QImage argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

QImage art() { return argb(QImage(QStringLiteral(TEMBROLO_ICON_ART))); }

}  // namespace

class TestPackage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void installsItsFiles_data();
    void installsItsFiles();
    void installsNothingElse();

    void validatorsAccept_data();
    void validatorsAccept();

    void desktopEntry_data();
    void desktopEntry();

    void iconHasItsSizeInTheArtsColours_data();
    void iconHasItsSizeInTheArtsColours();
    void iconIsTheArtScaledPixelExactly_data();
    void iconIsTheArtScaledPixelExactly();

    void dependsOnWhatItUses_data();
    void dependsOnWhatItUses();

    void statesTheProjectsVersion_data();
    void statesTheProjectsVersion();

    void binaryIsHardened();
    void audioLibrariesComeWithTheModule();
};

// Debian's hardening flags left their marks: relocations resolved at start and then read-only, a stack
// protector, and libc's checked calls (but in the sanitizers' build, which checks more).
void TestPackage::binaryIsHardened()
{
    const Finished finished =
        run(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--program-headers"),
                                        QStringLiteral("--dyn-syms"), QStringLiteral("--wide"),
                                        installed(QStringLiteral("usr/bin/Tembrolo"))});
    QCOMPARE(finished.exitCode, 0);
    for (const char* mark : {"BIND_NOW", "GNU_RELRO", "__stack_chk_fail"})
        QVERIFY2(finished.output.contains(QLatin1String(mark)), mark);
    QCOMPARE(finished.output.contains(QLatin1String("_chk@")), bool(TEMBROLO_FORTIFIED));
}

// The program starts without the decoders' and the outputs' libraries: they come with its audio module, which it
// loads once its window is up.
void TestPackage::audioLibrariesComeWithTheModule()
{
    const auto needed = [](const QString& path) {
        const Finished finished = run(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), installed(path)});
        return finished.exitCode == 0 ? finished.output : QString();
    };
    const QString program = needed(QStringLiteral("usr/bin/Tembrolo"));
    const QString module = needed(QStringLiteral(TEMBROLO_AUDIO_MODULE));
    QVERIFY(program.contains(QLatin1String("libQt6Widgets")));
    for (const char* library : {"libpulse.so", "libpipewire-0.3.so", "libmpg123.so", "libsndfile.so"}) {
        QVERIFY2(!program.contains(QLatin1String(library)), qPrintable(QStringLiteral("the program needs ") + library));
        QVERIFY2(module.contains(QLatin1String(library)), qPrintable(QStringLiteral("the module lacks ") + library));
    }
}

void TestPackage::initTestCase()
{
    QVERIFY2(!packageFile().isEmpty(), qPrintable("no single tembrolo_*.deb in " + packageOut +
                                                  ": the package_build test makes it"));
    QVERIFY2(QFileInfo(root).isDir(), qPrintable("the package is not unpacked into " + root));
    QVERIFY2(!art().isNull(), TEMBROLO_ICON_ART " cannot be read");
}

void TestPackage::installsItsFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    for (const QString& path : expectedFiles())
        QTest::newRow(qPrintable(path)) << path << (path == QLatin1String("usr/bin/Tembrolo"));
}

void TestPackage::installsItsFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(path + " is not installed"));
    QVERIFY2(file.size() > 0, qPrintable(path + " is empty"));
    QCOMPARE(file.isExecutable(), executable);
}

void TestPackage::installsNothingElse()
{
    QSet<QString> found;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();)
        found << QDir(root).relativeFilePath(it.next());
    const QStringList expected = expectedFiles();
    const QSet<QString> unexpected = found - QSet<QString>(expected.begin(), expected.end());
    QVERIFY2(unexpected.isEmpty(), qPrintable("the package also installs " + QStringList(unexpected.begin(),
                                                                                         unexpected.end())
                                                                                 .join(QStringLiteral(", "))));
}

void TestPackage::validatorsAccept_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // Warnings fail too: the package is to install cleanly on Debian, not merely build.
    QTest::newRow("lintian") << QStringLiteral("lintian")
                             << QStringList{QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                            packageFile()};
    QTest::newRow("desktop-file-validate")
        << QStringLiteral("desktop-file-validate")
        << QStringList{installed(QStringLiteral("usr/share/applications/org.example.tembrolo.desktop"))};
    QTest::newRow("appstreamcli")
        << QStringLiteral("appstreamcli")
        << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
                       installed(QStringLiteral("usr/share/metainfo/org.example.tembrolo.metainfo.xml"))};
}

void TestPackage::validatorsAccept()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const Finished finished = run(program, arguments);
    QVERIFY2(finished.exitCode == 0, qPrintable(program + " refuses (exit code " +
                                                QString::number(finished.exitCode) + "):\n" + finished.output));
}

void TestPackage::desktopEntry_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");  // null: the key must be absent; empty: present with any text
    // "Open with" hands over one file, of the types the player plays.
    QTest::newRow("Exec") << QStringLiteral("Exec") << QStringLiteral("Tembrolo %f");
    QTest::newRow("MimeType") << QStringLiteral("MimeType")
                              << QStringLiteral("audio/mpeg;audio/x-wav;audio/wav;audio/vnd.wave;");
    QTest::newRow("Icon") << QStringLiteral("Icon") << QStringLiteral("tembrolo");
    QTest::newRow("Categories") << QStringLiteral("Categories") << QStringLiteral("AudioVideo;Audio;Player;");
    QTest::newRow("Terminal") << QStringLiteral("Terminal") << QStringLiteral("false");
    for (const char* key : {"Name", "Name[ru]", "Comment", "Comment[ru]"})
        QTest::newRow(key) << QString::fromLatin1(key) << QStringLiteral("");
}

void TestPackage::desktopEntry()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QMap<QString, QString> entry = desktopEntryKeys();
    QVERIFY2(!entry.isEmpty(), "the installed desktop entry has no [Desktop Entry] group");
    if (value.isNull()) {
        QVERIFY2(!entry.contains(key), qPrintable(key + " is set to " + entry.value(key)));
    } else if (value.isEmpty()) {
        QVERIFY2(!entry.value(key).trimmed().isEmpty(), qPrintable(key + " is missing or empty"));
    } else {
        QCOMPARE(entry.value(key), value);
    }
}

void TestPackage::iconHasItsSizeInTheArtsColours_data()
{
    QTest::addColumn<int>("side");
    for (const int side : iconSides)
        QTest::addRow("%d", side) << side;
}

// Nearest-neighbour scaling only ever copies pixels: no colour appears that the art does not have.
void TestPackage::iconHasItsSizeInTheArtsColours()
{
    QFETCH(int, side);
    const QImage icon = argb(QImage(installed(iconPath(side))));
    QVERIFY2(!icon.isNull(), qPrintable(iconPath(side) + " is not a readable image"));
    QCOMPARE(icon.size(), QSize(side, side));

    const QImage source = art();
    QSet<QRgb> artColours;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            artColours << source.pixel(x, y);
    int opaque = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            QVERIFY2(artColours.contains(pixel),
                     qPrintable(QStringLiteral("pixel %1,%2 is #%3, a colour the art does not have")
                                    .arg(x)
                                    .arg(y)
                                    .arg(pixel, 8, 16, QLatin1Char('0'))));
            opaque += qAlpha(pixel) == 255;
        }
    }
    QVERIFY2(opaque > 0, "the icon is blank");
}

void TestPackage::iconIsTheArtScaledPixelExactly_data()
{
    QTest::addColumn<int>("side");
    for (const int side : iconSides)
        if (side % 32 == 0)
            QTest::addRow("%d", side) << side;
}

// At a whole multiple of the art's size, each art pixel becomes a square block of its colour.
void TestPackage::iconIsTheArtScaledPixelExactly()
{
    QFETCH(int, side);
    const QImage source = art();
    const QImage icon = argb(QImage(installed(iconPath(side))));
    QCOMPARE(icon.size(), QSize(side, side));
    const int factor = side / source.width();
    const QString outside = firstPixelOutsideItsBlock(icon, source, factor);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
}

void TestPackage::dependsOnWhatItUses_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("package");
    // The libraries come from dpkg-shlibdeps' reading of the binary, with the exact Qt build whose private font
    // database interface the program uses (qt6-base-abi); the fonts from the package's own list.
    for (const char* library :
         {"libqt6widgets6", "qt6-base-abi", "libpulse0", "libmpg123-0", "libsndfile1", "libxcb1"})
        QTest::addRow("Depends %s", library) << QStringLiteral("Depends") << QString::fromLatin1(library);
    for (const char* font : {"fonts-sil-andika", "fonts-dejavu-core"})
        QTest::addRow("Depends %s", font) << QStringLiteral("Depends") << QString::fromLatin1(font);
    QTest::newRow("Recommends qt6-translations-l10n")
        << QStringLiteral("Recommends") << QStringLiteral("qt6-translations-l10n");
}

void TestPackage::dependsOnWhatItUses()
{
    QFETCH(QString, field);
    QFETCH(QString, package);
    const QString relations = controlField(field);
    QVERIFY2(packagesIn(relations).contains(package),
             qPrintable(field + ": " + relations + " does not name " + package));
}

void TestPackage::statesTheProjectsVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("control file") << controlField(QStringLiteral("Version"));
    QTest::newRow("changelog") << newestChangelogVersion();
    QTest::newRow("AppStream release") << newestMetainfoRelease();
    QTest::newRow("manual page") << manualPageVersion();
}

void TestPackage::statesTheProjectsVersion()
{
    QFETCH(QString, version);
    QCOMPARE(version, QStringLiteral(TEMBROLO_VERSION));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
