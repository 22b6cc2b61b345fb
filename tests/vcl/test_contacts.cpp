// The contacts group of the main window: each radio button shows its address in a message box when it becomes
// the checked one, and only then; the check stays after the box has closed.
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "RadioClick.h"
#include "vcl/TApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

namespace {

// The addresses are placeholders under the reserved example.org domain: they belong to nobody.
const QString placeholderUrl = QStringLiteral("^https://([a-z0-9-]+\\.)*example\\.org/\\S*$");

}  // namespace

class TestContacts : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Application->CreateForm(Form1);
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    void cleanup()
    {
        delete Form1;
        Form1 = nullptr;
    }

    void eachButtonShowsItsAddress_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form");  // what every value of this contact looks like
        QTest::newRow("site") << "RadioButton1" << "   Сайт" << ContactSiteText << placeholderUrl;
        QTest::newRow("e-mail") << "RadioButton2" << "   Мыло" << ContactMailText
                                << "^mailto: [^\\s@]+@([a-z0-9-]+\\.)*example\\.org$";
        QTest::newRow("ICQ") << "RadioButton3" << "   ICQ" << ContactIcqText << "^ICQ: [0-9][0-9-]*$";
        QTest::newRow("blog") << "RadioButton4" << "    ЖЖ" << ContactBlogText << placeholderUrl;
    }
    void eachButtonShowsItsAddress()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, form);
        auto* radio = Form1->findChild<QRadioButton*>(button);
        QVERIFY(radio);
        QCOMPARE(radio->text(), caption);

        MessageBoxSeen box;
        const ModalAnswer answer(readAndCloseMessageBox(box));
        clickIndicator(radio);
        QVERIFY(answer.answered());
        QVERIFY(box.wasMessageBox);
        QCOMPARE(box.text, text);
        QVERIFY2(QRegularExpression(form).match(box.text).hasMatch(), qPrintable(box.text + " is not " + form));
        QCOMPARE(box.title, Application->Title());
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QVERIFY(radio->isChecked());  // after the box has closed
        QCOMPARE(checkedButtons(), QStringList{button});
    }

    // A contact is there to be copied: Ctrl+C in the box copies its text. The box is wide enough for its caption
    // beside a title bar's icon and buttons.
    void ctrlCCopiesTheAddress_data() { eachButtonShowsItsAddress_data(); }
    void ctrlCCopiesTheAddress()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QGuiApplication::clipboard()->clear();
        int width = 0;
        int captionAdvance = 0;
        const ModalAnswer answer([&](QWidget& box) {
            width = box.frameGeometry().width();
            captionAdvance = box.fontMetrics().horizontalAdvance(box.windowTitle());
            QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
            box.close();
        });
        clickIndicator(Form1->findChild<QRadioButton*>(button));
        QVERIFY(answer.answered());
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QVERIFY2(width >= captionAdvance + 4 * 20,
                 qPrintable(QStringLiteral("%1 px wide for a caption of %2 px").arg(width).arg(captionAdvance)));
    }

    // Otherwise the table above could not tell one button's address from another's.
    void addressesDiffer()
    {
        const QStringList texts{ContactSiteText, ContactMailText, ContactIcqText, ContactBlogText};
        QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), 4);
    }

    void clickOnTheCheckedButtonShowsNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("site") << "RadioButton1";
        QTest::newRow("blog") << "RadioButton4";
    }
    void clickOnTheCheckedButtonShowsNothing()
    {
        QFETCH(QString, button);
        auto* radio = Form1->findChild<QRadioButton*>(button);
        const ModalAnswer first([](QWidget& box) { box.close(); });
        clickIndicator(radio);
        QVERIFY(first.answered());

        const ModalAnswer noBox([](QWidget& unexpected) { unexpected.close(); });
        clickIndicator(radio);
        QVERIFY(!noBox.answered());
        QCOMPARE(checkedButtons(), QStringList{button});
    }

    // One box after each click, each closed before the next; the address shown again after another one.
    void oneBoxForEachChange()
    {
        const QStringList clicks{"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "RadioButton1"};
        QStringList shown;
        for (const QString& button : clicks) {
            MessageBoxSeen box;
            const ModalAnswer answer(readAndCloseMessageBox(box));
            clickIndicator(Form1->findChild<QRadioButton*>(button));
            QVERIFY2(answer.answered(), qPrintable("no box after the click on " + button));
            shown << box.text;
            QCOMPARE(checkedButtons(), QStringList{button});
        }
        QCOMPARE(shown, (QStringList{ContactSiteText, ContactMailText, ContactIcqText, ContactBlogText,
                                     ContactSiteText}));
    }

private:
    static QStringList checkedButtons()
    {
        QStringList checked;
        for (const QRadioButton* radio : Form1->GroupBox1->findChildren<QRadioButton*>())
            if (radio->isChecked())
                checked << radio->objectName();
        return checked;
    }
};

QTEST_MAIN(TestContacts)
#include "test_contacts.moc"
