// The application icon, pixel by pixel: a play triangle in four colours on a transparent 32 × 32 field.

#include <QIcon>
#include <QImage>
#include <QtTest>

namespace {

// Rows 11 to 21, columns 12 to 22: C cyan, B blue, N navy, G grey, a dot transparent.
constexpr int triangleTop = 11;
constexpr int triangleLeft = 12;
const char* const triangle[] = {
    "CC.........",
    "CBCC.......",
    "CBBBCC.....",
    "CBBBBBCC...",
    "CBBBBBBBCC.",
    "CBBBBBBBBBC",
    "CBBBBBNNGG.",
    "CBBBNNGG...",
    "CBNNGG.....",
    "CNGG.......",
    "CG.........",
};
constexpr int triangleRows = std::size(triangle);

// Any code without a case, the dot among them, ends at the fully transparent colour. The four
// named colours come from qRgb, which sets alpha to 255.
QRgb colourOf(char code)
{
    switch (code) {
    case 'C': return qRgb(0, 255, 255);
    case 'B': return qRgb(0, 0, 255);
    case 'N': return qRgb(0, 0, 128);
    case 'G': return qRgb(128, 128, 128);
    }
    return qRgba(0, 0, 0, 0);
}

// The row as the table gives it: transparent outside the triangle's columns and rows.
QByteArray expectedRow(int y)
{
    // Row 11 takes triangle[0], so columns 12 and 13 become 'C' and the rest stay dots. Eleven
    // characters replace eleven, which keeps the row 32 long for rowMatchesTable to index up to x
    // = 31.
    QByteArray row(32, '.');
    if (y >= triangleTop && y < triangleTop + triangleRows)
        row.replace(triangleLeft, 11, triangle[y - triangleTop]);
    return row;
}

QImage loadIcon() { return QImage(":/MAINICON.xpm"); }

}  // namespace

class TestIcon : public QObject {
    Q_OBJECT

private slots:
    void isThirtyTwoSquare();
    void rowMatchesTable_data();
    void rowMatchesTable();
    void hasAtMostSixteenColours();
    void loadsAsIcon();
};

void TestIcon::isThirtyTwoSquare()
{
    const QImage image = loadIcon();
    QVERIFY2(!image.isNull(), "cannot load :/MAINICON.xpm");
    QCOMPARE(image.size(), QSize(32, 32));
    QVERIFY(image.hasAlphaChannel());
}

void TestIcon::rowMatchesTable_data()
{
    QTest::addColumn<int>("y");
    for (int y = 0; y < 32; ++y)
        QTest::addRow("row %d", y) << y;
}

void TestIcon::rowMatchesTable()
{
    QFETCH(int, y);
    const QImage image = loadIcon().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    const QByteArray expected = expectedRow(y);
    for (int x = 0; x < 32; ++x) {
        const QRgb want = colourOf(expected[x]);
        const QRgb got = image.pixel(x, y);
        // Where the table has a dot only the alpha counts, whatever colour is stored behind it;
        // elsewhere all four channels must be equal, alpha 255 included.
        const bool match = qAlpha(want) == 0 ? qAlpha(got) == 0 : got == want;
        QVERIFY2(match, qPrintable(QString("pixel (%1, %2) is #%3, the table says '%4'")
                                       .arg(x).arg(y).arg(got, 8, 16, QChar('0')).arg(expected[x])));
    }
}

void TestIcon::hasAtMostSixteenColours()
{
    const QImage image = loadIcon();
    // colorCount() is 0 for an image without a colour table, so the limit below would pass for
    // such a format if this check did not come first.
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QVERIFY2(image.colorCount() <= 16, qPrintable(QString("%1 colours").arg(image.colorCount())));
}

void TestIcon::loadsAsIcon()
{
    const QIcon icon(":/MAINICON.xpm");
    QVERIFY(!icon.isNull());
    // Both sides go to ARGB32 because the icon's pixmap need not come back in the file's indexed
    // format, and images of different formats do not compare equal.
    QCOMPARE(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
             loadIcon().convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(TestIcon)
#include "test_icon.moc"
