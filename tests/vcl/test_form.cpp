// Forms: the outer size kept frame included, centring on first show and staying where left afterwards,
// labels sized to their text, Show and Close for the main form and for any other, and work left until a window
// has first been painted.
#include "forms/LayoutOnlyForm.h"
#include "forms/TProbeForm.h"
#include "ui_LargeForm.h"
#include "ui_PlainForm.h"
#include "vcl/FirstEvent.h"
#include "vcl/ScreenPlacement.h"
#include "vcl/TApplication.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// CreateForm fills the pointer handed to it, and the unique_ptr then takes over deleting the form.
// The order of calls matters: the first form created this way becomes the application's main form,
// later ones do not.
template <class FormClass>
std::unique_ptr<FormClass> createForm()
{
    FormClass* form = nullptr;
    Application->CreateForm(form);
    return std::unique_ptr<FormClass>(form);
}

// Counts its paint events, so that a case can tell whether work ran before or after the window was
// painted.
class CountedPaints : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The whole screen, with no task bar or panel taken off, because centring is measured against the
// full geometry. It is the screen the window is on, whose corner need not be (0, 0).
QRect screenOf(const QWidget& window)
{
    return window.screen()->geometry();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. The cases depend on that: the
// main form has to exist before another form is created, and the case that terminates the
// application has to come after those that check it is still running.
class TestForm : public QObject {
    Q_OBJECT

private slots:
    // The main form lives through the whole test; the forms of the cases are others.
    void initTestCase() { mainForm_ = createForm<TProbeForm>(); }
    // Closing the main form hides it without deleting it, so the form still belongs to mainForm_
    // here.
    void cleanupTestCase() { mainForm_.reset(); }

    // The position is the screen's corner plus half the space left over on each axis, or the
    // corner itself where the window is larger than the screen.
    void centringRule_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("position");
        // (1280 - 340) / 2 = 470 and (1024 - 277) / 2 = 373.5, which is cut to 373.
        QTest::newRow("main window") << QRect(0, 0, 1280, 1024) << QSize(340, 277) << QPoint(470, 373);
        QTest::newRow("odd space rounds down") << QRect(0, 0, 801, 600) << QSize(340, 277) << QPoint(230, 161);
        QTest::newRow("exactly the screen") << QRect(0, 0, 800, 600) << QSize(800, 600) << QPoint(0, 0);
        // The axes are independent: 800 - 1000 is negative, so x stays at 0, while y is still
        // centred at (600 - 200) / 2 = 200.
        QTest::newRow("too wide") << QRect(0, 0, 800, 600) << QSize(1000, 200) << QPoint(0, 200);
        QTest::newRow("too tall") << QRect(0, 0, 800, 600) << QSize(200, 601) << QPoint(300, 0);
        QTest::newRow("larger both ways") << QRect(0, 0, 640, 480) << QSize(655, 500) << QPoint(0, 0);
        // The screen's own offset is added: 1280 + (1024 - 340) / 2 = 1622. Without it the window
        // would open on the first screen.
        QTest::newRow("second screen") << QRect(1280, 0, 1024, 768) << QSize(340, 277) << QPoint(1622, 245);
        // Too large on both axes, it goes to this screen's corner, not to (0, 0) of the desktop.
        QTest::newRow("second screen, too large") << QRect(1280, 100, 300, 200) << QSize(340, 277)
                                                  << QPoint(1280, 100);
    }
    void centringRule()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, outer);
        QFETCH(QPoint, position);
        QCOMPARE(vcl::screenCentredPosition(screen, outer), position);
    }

    void firstShowCentresTheOuterSize_data()
    {
        QTest::addColumn<bool>("largerThanScreen");
        QTest::newRow("fits") << false;
        QTest::newRow("larger than the screen") << true;
    }
    void firstShowCentresTheOuterSize()
    {
        QFETCH(bool, largerThanScreen);
        // Both branches are converted to the base class because the conditional operator needs one
        // common type.
        const std::unique_ptr<TForm> form = largerThanScreen
                                                ? std::unique_ptr<TForm>(createForm<LayoutOnlyForm<Ui::LargeForm>>())
                                                : std::unique_ptr<TForm>(createForm<TProbeForm>());
        // These sizes repeat those in the two layouts and have to change with them.
        const QSize outer = largerThanScreen ? QSize(1000, 900) : QSize(300, 200);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The layout's size is the outer one: the client is smaller by the frame the platform puts around it.
        QCOMPARE(form->frameGeometry().size(), outer);
        // The frame margins are known only once the native window exists, so this has to follow
        // Show.
        QCOMPARE(form->size(), outer.shrunkBy(form->windowHandle()->frameMargins()));
        const QRect screen = screenOf(*form);
        // The same rule as in centringRule, worked out here for whatever screen the test runs on;
        // max keeps an oversized window's corner on the screen.
        const QPoint expected(std::max(0, (screen.width() - outer.width()) / 2),
                              std::max(0, (screen.height() - outer.height()) / 2));
        QCOMPARE(form->frameGeometry().topLeft(), screen.topLeft() + expected);
    }

    void formWithoutPositionKeepsItsOuterSize()
    {
        const auto form = createForm<LayoutOnlyForm<Ui::PlainForm>>();
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // This layout asks for no position, so the size must be right without the centring step
        // having run.
        QCOMPARE(form->frameGeometry().size(), QSize(250, 150));
    }

    void reappearsWhereItWasLeft()
    {
        const auto form = createForm<TProbeForm>();
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // A move away from the centre on both axes: centring again on the second Show would change
        // at least one coordinate.
        const QPoint leftAt = form->pos() + QPoint(37, -41);
        form->move(leftAt);
        form->Close();
        QVERIFY(!form->isVisible());
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->pos(), leftAt);
        QCOMPARE(form->frameGeometry().size(), QSize(300, 200));
    }

    void labelsSizeThemselvesToTheirText()
    {
        const auto form = createForm<TProbeForm>();
        QCOMPARE(form->Label1->size(), form->Label1->sizeHint());
        // Shows that the label really was resized, and that its size hint does not just happen to
        // equal the layout's size.
        QVERIFY(form->Label1->size() != QSize(250, 60));  // the layout's design-time size
    }

    // The layouts' tool-window frame: the close box only, and still a window with a task-bar entry.
    void formsAreTopLevelWindowsWithTheCloseBoxOnly()
    {
        QCOMPARE(mainForm_->windowType(), Qt::Window);
        const Qt::WindowFlags flags = mainForm_->windowFlags();
        QVERIFY(!flags.testFlag(Qt::Tool));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    void closingAnotherFormOnlyHidesIt_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("Close") << false;
        QTest::newRow("close box") << true;
    }
    void closingAnotherFormOnlyHidesIt()
    {
        QFETCH(bool, byCloseBox);
        const auto form = createForm<TProbeForm>();
        // A precondition: closing the main form would end the program, and the check at the end
        // would then fail for another reason.
        QVERIFY(Application->MainForm() != form.get());
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The window handle's close takes the path of a click on the close box, while Close is the
        // program's own call. Both must end in a hidden form that still exists.
        if (byCloseBox)
            form->windowHandle()->close();
        else
            form->Close();
        QVERIFY(!form->isVisible());
        QVERIFY(!Application->Terminated());
    }

    void workAfterFirstPaintRunsOnceAfterIt()
    {
        CountedPaints window;
        int runs = 0;
        int paintsBeforeTheWork = 0;
        // The window is passed twice: as the one whose painting is awaited, and as the context the
        // work lives with.
        vcl::afterFirstPaint(window, window, [&] {
            ++runs;
            paintsBeforeTheWork = window.paints;
        });
        // The window is still hidden here. Work that was merely queued for the next turn of the
        // event loop would run now and be caught.
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
        window.show();
        QTRY_COMPARE(runs, 1);
        // At least one, since the platform may paint the window more than once before the work
        // gets its turn.
        QVERIFY(paintsBeforeTheWork >= 1);
        // A second paint must not run the work again.
        window.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void workAfterFirstPaintIsDroppedWithItsContext()
    {
        QWidget window;
        int runs = 0;
        {
            // The context dies before the window is shown, so the paint that would have started
            // the work comes too late for it.
            QObject context;
            vcl::afterFirstPaint(window, context, [&] { ++runs; });
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
    }

    // Last: ends the application.
    void closingTheMainFormEndsTheProgram()
    {
        mainForm_->Show();
        QVERIFY(QTest::qWaitForWindowExposed(mainForm_.get()));
        QVERIFY(!Application->Terminated());
        mainForm_->windowHandle()->close();  // its close box
        QVERIFY(!mainForm_->isVisible());
        QVERIFY(Application->Terminated());
    }

private:
    // Created before the other forms, which makes it the application's main form, and kept until
    // cleanupTestCase.
    std::unique_ptr<TProbeForm> mainForm_;
};

QTEST_MAIN(TestForm)
#include "test_form.moc"
