// The faces that stand in for the layouts' Windows fonts: upright, with Cyrillic, and narrow enough
// for the texts of the main window.

#include "vcl/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QtTest>

namespace {

const QString accentFace = QStringLiteral("Comic Sans MS");
const QString windowFace = QStringLiteral("MS Sans Serif");
// The Cyrillic texts of the windows and their menu.
const QString cyrillicTexts = QStringLiteral("МОИ КОНТАКТЫ Открыть Выход Сайт Мыло ЖЖ Операции Остановить Справка "
                                             "Можно открывать по одному файлу с расширениями гостевой книге ещё");

QFont fontOf(const QString& face, int pixelSize, bool bold)
{
    QFont font(face);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void standInIsUprightWithCyrillic_data();
    void standInIsUprightWithCyrillic();
    void textFitsItsControl_data();
    void textFitsItsControl();
};

void TestFonts::initTestCase() { installFontSubstitutes(); }

void TestFonts::standInIsUprightWithCyrillic_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    QTest::newRow("banner") << accentFace << 27 << true;
    QTest::newRow("button") << accentFace << 19 << true;
    QTest::newRow("help text") << accentFace << 16 << false;
    QTest::newRow("group") << accentFace << 13 << true;
    QTest::newRow("window font") << windowFace << 11 << false;
}

void TestFonts::standInIsUprightWithCyrillic()
{
    QFETCH(QString, face);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    const QFont font = fontOf(face, pixelSize, bold);
    const QFontInfo info(font);
    const QString family = info.family();
    QVERIFY2(QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic),
             qPrintable(family + " has no Cyrillic"));

    // The face that really draws, not the fallback chain behind it.
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Cyrillic);
    QVERIFY2(raw.isValid(), qPrintable("no font file behind " + family));
    for (QChar c : cyrillicTexts) {
        if (!c.isSpace())
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QString("%1 lacks '%2'").arg(family, c)));
    }

    // Fontconfig's last resort for a missing face is a calligraphic italic whose only style is "Medium Italic";
    // the style name is what tells it apart.
    QCOMPARE(info.style(), QFont::StyleNormal);
    QVERIFY2(!QFontDatabase::italic(family, info.styleName()),
             qPrintable(QString("%1 %2 is slanted").arg(family, info.styleName())));
    QVERIFY2(QFontDatabase::bold(family, info.styleName()) == bold,
             qPrintable(QString("%1 %2: a %3 face was asked for")
                            .arg(family, info.styleName(), bold ? "bold" : "regular")));
}

void TestFonts::textFitsItsControl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");

    // The banner label sizes itself to its text from the window's left edge; the media bar below starts at y 48.
    QTest::newRow("banner") << QStringLiteral("Welcome to Tembrolo!") << 27 << 331 << 48 << 0;
    // A push button keeps a frame and margin on each side of its caption.
    QTest::newRow("Open button") << QStringLiteral("Открыть") << 19 << 153 << 33 << 8;
    QTest::newRow("Exit button") << QStringLiteral("Выход") << 19 << 153 << 33 << 8;
}

void TestFonts::textFitsItsControl()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);

    const QFont font = fontOf(accentFace, pixelSize, true);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    QVERIFY2(textWidth + 2 * padding <= width, qPrintable(QString("\"%1\" is %2 px wide in %3")
                                                              .arg(text).arg(textWidth).arg(QFontInfo(font).family())));
    QVERIFY2(metrics.height() <= height,
             qPrintable(QString("\"%1\" is %2 px high").arg(text).arg(metrics.height())));
}

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
