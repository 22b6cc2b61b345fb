// TOpenDialog: its filter form, the file type it opens with and the one chosen, confirming and cancelling,
// names of files that do not exist yet, whether the dialog can be resized, and no dialog where too few descriptors
// are left for one.
#include "FileDialogAnswer.h"
#include "ModalAnswer.h"
#include "vcl/EOutOfResources.h"
#include "vcl/OpenDialogFilter.h"
#include "vcl/TOpenDialog.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Names and patterns alternate between the bars, so this holds two entries: index 1 is MP3 and
// index 2 is "Wav, wave", whose name has a comma and whose two patterns are split by a semicolon.
const QString playerFilter = QStringLiteral("MP3|*.mp3|Wav, wave|*.wav; *.wave");

// The names that the dialog lists in its folder (it reads the folder on a thread of its own).
QStringList listedNames(QFileDialog& dialog)
{
    // Found by object name inside Qt's own dialog. Without such a view the loop ends at once and
    // the result is an empty list.
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    // Sorted so that comparisons do not depend on the view's order. The sort is case-sensitive,
    // and expected lists must be written in the same order.
    names.sort();
    return names;
}

// What the dialog lists once it lists `expected`, or after a while whatever it lists then.
QStringList listedNamesOnceSettled(QFileDialog& dialog, const QStringList& expected)
{
    (void)QTest::qWaitFor([&] { return listedNames(dialog) == expected; });  // compared by the caller
    // Read afresh because the wait's result is dropped: after a timeout the caller's comparison
    // then shows the names really listed.
    return listedNames(dialog);
}

// The descriptors this process holds open, but for the listing's own.
int descriptorsOpen()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size()) - 1;
}

// The kernel's folder watches (inotify instances) this process holds open.
int folderWatchesOpen()
{
    int open = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& descriptor : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray link = descriptors.filePath(descriptor).toLocal8Bit();
        if (readlink(link.constData(), target, sizeof target - 1) > 0 && qstrcmp(target, "anon_inode:inotify") == 0)
            ++open;
    }
    return open;
}

}  // namespace

class TestOpenDialog : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so no filter index, file name or option
    // carries over from one to the next.
    void init()
    {
        window_ = std::make_unique<QWidget>();
        dialog_ = new TOpenDialog(window_.get());
        dialog_->setFilter(playerFilter);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // The dialog is the window's child and goes with it; dialog_ is stale until the next init().
    void cleanup() { window_.reset(); }

    void filterForm_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("nameFilters");
        // Every letter of a pattern in both cases: the desktop's GTK dialog matches patterns case-sensitively.
        QTest::newRow("the player's") << playerFilter
                                      << QStringList{"MP3 (*.[mM][pP]3)", "Wav, wave (*.[wW][aA][vV] *.[wW][aA][vV][eE])"};
        QTest::newRow("one entry") << "Text|*.txt" << QStringList{"Text (*.[tT][xX][tT])"};
        QTest::newRow("patterns without spaces") << "Audio|*.mp3;*.wav"
                                                 << QStringList{"Audio (*.[mM][pP]3 *.[wW][aA][vV])"};
        // Blanks around a pattern are trimmed and empty pieces between semicolons are dropped,
        // leaving two patterns.
        QTest::newRow("stray separators") << "Audio| *.mp3 ;; *.wav ;"
                                          << QStringList{"Audio (*.[mM][pP]3 *.[wW][aA][vV])"};
        // Brackets in the name are kept, and the pattern's own pair follows them.
        QTest::newRow("name with brackets") << "All (any)|*" << QStringList{"All (any) (*)"};
        QTest::newRow("name without pattern") << "MP3|*.mp3|Wav" << QStringList{"MP3 (*.[mM][pP]3)"};
        // A pattern that already has a bracket expression is passed on untouched, so even the
        // letters of "log" are not doubled.
        QTest::newRow("a bracket expression of its own") << "Logs|*.log[0-9]" << QStringList{"Logs (*.log[0-9])"};
        QTest::newRow("Cyrillic letters") << "Песни|*.пп" << QStringList{"Песни (*.[пП][пП])"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void filterForm()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, nameFilters);
        QCOMPARE(vcl::nameFiltersFromFilter(filter), nameFilters);
    }

    void filterIndexOfTheSelectedType_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("filterIndex");
        // Indexes count from 1, and 0 means no match. The selected type is recognised both with
        // its patterns and by its name alone.
        QTest::newRow("full form") << "Wav, wave (*.[wW][aA][vV] *.[wW][aA][vV][eE])" << 2;
        QTest::newRow("bare name") << "Wav, wave" << 2;
        QTest::newRow("first") << "MP3" << 1;
        QTest::newRow("none of them") << "All files (*)" << 0;
        QTest::newRow("nothing") << "" << 0;
    }
    void filterIndexOfTheSelectedType()
    {
        QFETCH(QString, selected);
        QFETCH(int, filterIndex);
        QCOMPARE(vcl::filterIndexOf(vcl::nameFiltersFromFilter(playerFilter), selected), filterIndex);
    }

    void opensWithTheFilterIndexSelected_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("selected");  // as the file-type list shows it: the name alone
        QTest::newRow("1: MP3") << 1 << "MP3";
        QTest::newRow("2: Wav, wave") << 2 << "Wav, wave";
        // An index outside 1 to 2 opens the dialog on the first entry.
        QTest::newRow("0 is out of range") << 0 << "MP3";
        QTest::newRow("3 is out of range") << 3 << "MP3";
    }
    void opensWithTheFilterIndexSelected()
    {
        QFETCH(int, filterIndex);
        QFETCH(QString, selected);
        dialog_->setFilterIndex(filterIndex);
        // Set beforehand so that cancelling can be seen to leave it alone.
        dialog_->setFileName(QStringLiteral("/tmp/earlier.mp3"));
        QString seen;
        bool modalOverItsWindow = false;
        const ModalAnswer answer([&](QWidget& modal) {
            if (auto* fileDialog = qobject_cast<QFileDialog*>(&modal)) {
                seen = fileDialog->selectedNameFilter();
                modalOverItsWindow = fileDialog->parentWidget() == window_.get();
            }
            // Cancels whatever modal widget appeared, even one that is no file dialog, so that
            // Execute() can return.
            cancelFileDialog(modal);
        });
        QVERIFY(!dialog_->Execute());
        // A false result alone could also mean that no dialog was ever shown.
        QVERIFY(answer.answered());
        QCOMPARE(seen, selected);
        QVERIFY(modalOverItsWindow);
        // Cancelled: nothing changed.
        QCOMPARE(dialog_->FileName(), QStringLiteral("/tmp/earlier.mp3"));
        // The property keeps the value it was given, even 0 or 3, although the dialog showed MP3
        // for those.
        QCOMPARE(dialog_->FilterIndex(), filterIndex);
    }

    void confirmsTheChosenPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("existing, Cyrillic") << "Мелодия для теста.wav" << true;
        QTest::newRow("a name no file has") << "нет такого.mp3" << false;
    }
    void confirmsTheChosenPath()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        bool confirmed = false;
        const ModalAnswer answer([&](QWidget& modal) { confirmed = confirmInFileDialog(modal, path); });
        QVERIFY(dialog_->Execute());
        QVERIFY(confirmed);
        QCOMPARE(dialog_->FileName(), path);
        // Taken down as it closes: nothing of it is kept.
        QTRY_VERIFY(window_->findChildren<QFileDialog*>().isEmpty());
    }

    // Closing a folder watch makes the kernel wait out a grace period; once the dialog is active none is left for
    // its closing to wait on.
    void watchesNoFolderOnceActive()
    {
        QTemporaryDir folder;
        const int watchesBefore = folderWatchesOpen();
        bool watchesLeftActive = true;
        const ModalAnswer answer([&](QWidget& modal) {
            modal.activateWindow();
            if (QTest::qWaitForWindowActive(&modal))
                watchesLeftActive = !QTest::qWaitFor([&] { return folderWatchesOpen() == watchesBefore; });
            confirmInFileDialog(modal, folder.filePath(QStringLiteral("a.mp3")));
        });
        QVERIFY(dialog_->Execute());
        QVERIFY(!watchesLeftActive);
    }

    void fileTypesListTheirFiles()
    {
        QTemporaryDir folder;
        // "d.txt" fits neither type and must stay hidden under both; "e.WAVE" shows that the
        // lower-case pattern "*.wave" also finds upper-case names.
        for (const char* name : {"a.mp3", "b.wav", "c.wave", "d.txt", "e.WAVE"}) {
            QFile file(folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        dialog_->setFileName(folder.filePath(QStringLiteral("a.mp3")));
        QStringList listedFirst;
        QStringList listedSecond;
        const ModalAnswer answer([&](QWidget& modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(&modal);
            if (fileDialog) {
                listedFirst = listedNamesOnceSettled(*fileDialog, {"a.mp3"});
                // The list counts from 0, so value(1) is the entry with filter index 2.
                fileDialog->selectNameFilter(fileDialog->nameFilters().value(1));
                listedSecond = listedNamesOnceSettled(*fileDialog, {"b.wav", "c.wave", "e.WAVE"});
                confirmInFileDialog(modal, folder.filePath(QStringLiteral("c.wave")));
            } else {
                cancelFileDialog(modal);
            }
        });
        QVERIFY(dialog_->Execute());
        QCOMPARE(listedFirst, (QStringList{"a.mp3"}));
        QCOMPARE(listedSecond, (QStringList{"b.wav", "c.wave", "e.WAVE"}));
        QCOMPARE(dialog_->FilterIndex(), 2);  // the type chosen last
        QCOMPARE(dialog_->FileName(), folder.filePath(QStringLiteral("c.wave")));
    }

    void resizableOnlyWithEnableSizing_data()
    {
        QTest::addColumn<TOpenDialog::TOpenOptions>("options");
        QTest::addColumn<bool>("resizable");
        QTest::newRow("ofHideReadOnly, ofEnableSizing")
            << TOpenDialog::TOpenOptions(TOpenDialog::ofHideReadOnly | TOpenDialog::ofEnableSizing) << true;
        QTest::newRow("ofHideReadOnly") << TOpenDialog::TOpenOptions(TOpenDialog::ofHideReadOnly) << false;
    }
    void resizableOnlyWithEnableSizing()
    {
        QFETCH(TOpenDialog::TOpenOptions, options);
        QFETCH(bool, resizable);
        dialog_->setOptions(options);
        // Starts as the opposite of the expected value, so the final comparison fails if the
        // callback never runs.
        bool seenResizable = !resizable;
        const ModalAnswer answer([&](QWidget& modal) {
            // A window whose minimum and maximum sizes are equal cannot be resized.
            seenResizable = modal.minimumSize() != modal.maximumSize();
            cancelFileDialog(modal);
        });
        QVERIFY(!dialog_->Execute());
        QVERIFY(answer.answered());
        QCOMPARE(seenResizable, resizable);
    }

    // Where the dialog's threads would find no descriptor, GLib would end the process: the box says why instead,
    // with how many are open under the limit.
    void tooFewDescriptorsLeftThrowInsteadOfADialog()
    {
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlim_t tightLimit = rlim_t(descriptorsOpen() + 5);
        const rlimit tight{tightLimit, limit.rlim_max};
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &limit); });
        bool dialogShown = false;
        const ModalAnswer answer([&](QWidget& modal) {
            dialogShown = true;
            cancelFileDialog(modal);
        });
        QString text;
        try {
            dialog_->Execute();
        } catch (const EOutOfResources& error) {
            text = QString::fromUtf8(error.what());
        }
        QVERIFY(!dialogShown);
        const QRegularExpressionMatch told =
            QRegularExpression(QStringLiteral("^Недостаточно свободных дескрипторов файлов для диалога открытия: "
                                              "открыто (\\d+) из %1 допустимых$")
                                   .arg(tightLimit))
                .match(text);
        QVERIFY2(told.hasMatch(), qPrintable(text));
        // Some are open, and fewer are left than the dialogs were measured to take, with room to spare.
        const long open = told.captured(1).toLong();
        QVERIFY2(open > 0 && long(tightLimit) - open < 10, qPrintable(text));
    }

    void hasNoPlaceOnTheWindow()
    {
        // init() creates the dialog before showing its parent, and an ordinary child widget would
        // have appeared along with it.
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->focusPolicy(), Qt::NoFocus);
    }

private:
    std::unique_ptr<QWidget> window_;
    // Not owning: the parent window deletes it.
    TOpenDialog* dialog_ = nullptr;
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestOpenDialog)
#include "test_open_dialog.moc"
