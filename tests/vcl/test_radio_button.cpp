// TRadioButton: its click handler runs only when the user makes it the checked one, and the checked button
// is the group's only Tab stop (none while none is checked; the group box is never one).
#include "RadioClick.h"
#include "forms/TRadioForm.h"
#include "vcl/TApplication.h"

#include <QTest>

#include <memory>

namespace {

QStringList names(const QList<QWidget*>& widgets)
{
    QStringList result;
    for (const QWidget* widget : widgets)
        result << (widget ? widget->objectName() : QStringLiteral("(none)"));
    return result;
}

}  // namespace

class TestRadioButton : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TRadioForm* form = nullptr;
        Application->CreateForm(form);
        form_.reset(form);
        form_->Show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void handlerRunsWhenTheUserChecksIt()
    {
        clickIndicator(form_->Radio2);
        QVERIFY(form_->Radio2->isChecked());
        clickIndicator(form_->Radio2);  // already checked: nothing happens
        clickIndicator(form_->Radio1);
        QVERIFY(form_->Radio1->isChecked());
        QVERIFY(!form_->Radio2->isChecked());
        clickIndicator(form_->Radio1);
        form_->Radio1->click();  // a click from code on the checked one is no change either
        QCOMPARE(form_->handled, (QStringList{"Radio2Click", "Radio1Click"}));
    }

    void keyboardChecksAreTheUsersToo()
    {
        form_->Radio1->setFocus();
        QTest::keyClick(form_->Radio1, Qt::Key_Space);
        QVERIFY(form_->Radio1->isChecked());
        QTest::keyClick(form_->Radio1, Qt::Key_Right);  // moves to the next button and checks it
        QVERIFY(form_->Radio2->isChecked());
        QTest::keyClick(form_->Radio2, Qt::Key_Space);  // already checked: nothing happens
        QCOMPARE(form_->handled, (QStringList{"Radio1Click", "Radio2Click"}));
    }

    void checkingFromCodeRunsNoHandler()
    {
        form_->Radio3->setChecked(true);
        form_->Radio1->setChecked(true);
        QVERIFY(form_->handled.isEmpty());
    }

    void tabStopIsTheCheckedButton_data()
    {
        QTest::addColumn<QString>("clicked");   // the button the user checked, or none
        QTest::addColumn<QString>("checked");   // a button checked from code, or none
        QTest::addColumn<QString>("focused");   // a button focused afterwards without being checked, or none
        QTest::addColumn<QStringList>("tabs");  // where Tab goes from Before, then Backtab from After
        QTest::newRow("none checked") << QString() << QString() << QString() << QStringList{"After", "Before"};
        QTest::newRow("none checked, one focused")
            << QString() << QString() << "Radio1" << QStringList{"After", "Before"};
        QTest::newRow("checked by the user")
            << "Radio2" << QString() << QString() << QStringList{"Radio2", "After", "Radio2", "Before"};
        QTest::newRow("another one focused since")
            << "Radio2" << QString() << "Radio3" << QStringList{"Radio2", "After", "Radio2", "Before"};
        QTest::newRow("checked from code")
            << QString() << "Radio3" << QString() << QStringList{"Radio3", "After", "Radio3", "Before"};
        QTest::newRow("checked from code after the user")
            << "Radio1" << "Radio2" << "Radio1" << QStringList{"Radio2", "After", "Radio2", "Before"};
    }
    void tabStopIsTheCheckedButton()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, checked);
        QFETCH(QString, focused);
        QFETCH(QStringList, tabs);
        if (!clicked.isEmpty())
            clickIndicator(form_->findChild<QRadioButton*>(clicked));
        if (!checked.isEmpty())
            form_->findChild<QRadioButton*>(checked)->setChecked(true);
        if (!focused.isEmpty())
            form_->findChild<QRadioButton*>(focused)->setFocus(Qt::MouseFocusReason);

        QList<QWidget*> visited;
        form_->Before->setFocus();
        for (int i = 0; i < tabs.size() / 2; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        form_->After->setFocus();
        for (int i = 0; i < tabs.size() / 2; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(names(visited), tabs);
    }

private:
    std::unique_ptr<TRadioForm> form_;
};

QTEST_MAIN(TestRadioButton)
#include "test_radio_button.moc"
