// The application object starting Qt itself, as the program does (the other tests make their QApplication first):
// once Initialize returns, the layouts' faces are drawn by their stand-ins.
#include "vcl/TApplication.h"

#include <QApplication>
#include <QFont>
#include <QRawFont>
#include <QTest>

class TestApplicationStart : public QObject {
    Q_OBJECT

private slots:
    void initializeStartedQt() { QVERIFY(qobject_cast<QApplication*>(QCoreApplication::instance())); }

    void designedFacesAreDrawnByTheirStandIns_data()
    {
        QTest::addColumn<QString>("designedFace");
        QTest::addColumn<QString>("standIn");
        QTest::newRow("accent") << QStringLiteral("Comic Sans MS") << QStringLiteral("Andika");
        QTest::newRow("window") << QStringLiteral("MS Sans Serif") << QStringLiteral("DejaVu Sans");
    }

    void designedFacesAreDrawnByTheirStandIns()
    {
        QFETCH(QString, designedFace);
        QFETCH(QString, standIn);
        // The same font file: the stand-in answers to the designed name, so the family's name would tell nothing.
        const QByteArray drawing = QRawFont::fromFont(QFont(designedFace)).fontTable("name");
        QVERIFY(!drawing.isEmpty());
        QCOMPARE(drawing, QRawFont::fromFont(QFont(standIn)).fontTable("name"));
    }
};

int main(int argc, char** argv)
{
    Application->Initialize();
    TestApplicationStart test;
    const int status = QTest::qExec(&test, argc, argv);
    Application->Run();  // with no main form, only takes down the Qt that Initialize started
    return status;
}

#include "test_application_start.moc"
