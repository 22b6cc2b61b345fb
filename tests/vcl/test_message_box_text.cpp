// Every message box the program can show holds its whole text as drawn: each line of the label, laid out at
// the width the box gave it, inside the label and the label inside the box; and the box is wide enough for its
// caption beside a title bar's buttons. The suite runs this at scale 1 and 2.
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "mci/ErrorCodeText.h"
#include "mci/ErrorText.h"
#include "vcl/Dialogs.h"
#include "vcl/TApplication.h"

#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <cerrno>
#include <climits>

namespace {

const std::string shortName = "/home/user/Музыка/text.mp3";
const std::string longName =
    "/home/user/Музыка/Очень длинное название песни, которое не помещается в одну строку окна (концерт 2007).mp3";
// A name with nowhere to break it, as a downloaded file's often is.
const std::string unbrokenName = "/tmp/" + std::string(90, 'x') + ".wav";

// How `label` lays out its text in the room the box gave it, as it draws it: by its painter's own layout, or
// by a text document once its text can be selected (which message boxes allow). Rounded as the label rounds.
QSize laidOutText(const QLabel& label)
{
    const QRect room = label.contentsRect();
    if (label.textInteractionFlags() == Qt::NoTextInteraction) {
        const int wrap = label.wordWrap() ? int(Qt::TextWordWrap) : 0;
        return label.fontMetrics()
            .boundingRect(QRect(room.topLeft(), QSize(room.width(), INT_MAX / 2)), int(label.alignment()) | wrap,
                          label.text())
            .size();
    }
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    document.setPlainText(label.text());
    document.setTextWidth(label.wordWrap() ? room.width() : -1);
    return document.size().toSize();
}

QStringList wholeTextFaults(const QLabel& label, const QWidget& box)
{
    QStringList faults;
    const QRect room = label.contentsRect();
    const QSize text = laidOutText(label);
    if (text.width() > room.width() || text.height() > room.height())
        faults << QStringLiteral("%1×%2 px of text in a label of %3×%4")
                      .arg(text.width()).arg(text.height()).arg(room.width()).arg(room.height());
    const QRect inBox(label.mapTo(&box, QPoint()), label.size());
    if (!box.rect().contains(inBox))
        faults << QStringLiteral("the label %1,%2 %3×%4 leaves the box of %5×%6")
                      .arg(inBox.x()).arg(inBox.y()).arg(inBox.width()).arg(inBox.height())
                      .arg(box.width()).arg(box.height());
    // The window manager draws the caption in a title font (about a fifth larger) beside about four
    // bar-sized buttons and the icon.
    const int captionNeeds = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 6 / 5 + 4 * 20;
    if (box.frameGeometry().width() < captionNeeds)
        faults << QStringLiteral("%1 px wide for a caption that needs %2").arg(box.frameGeometry().width())
                      .arg(captionNeeds);
    return faults;
}

}  // namespace

class TestMessageBoxText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Application->Initialize(); }

    void boxShowsItsWholeText_data()
    {
        QTest::addColumn<bool>("errorBox");
        QTest::addColumn<QString>("text");
        const auto error = [](const char* name, const std::string& text) {
            QTest::newRow(name) << true << QString::fromStdString(text);
        };
        error("no file chosen", mci::ErrorText::noFileChosen());
        error("not found", mci::ErrorText::notFound("/home/user/Нет-такого-файла.mp3"));
        error("not found, long name", mci::ErrorText::notFound(longName));
        error("not found, unbroken name", mci::ErrorText::notFound(unbrokenName));
        error("not a regular file", mci::ErrorText::notRegularFile(longName));
        error("no permission", mci::ErrorText::noPermission(shortName));
        error("unreadable", mci::ErrorText::unreadable(longName, EIO));
        error("empty", mci::ErrorText::empty(shortName));
        error("unsupported type", mci::ErrorText::unsupportedType("/home/user/notes.txt"));
        error("damaged", mci::ErrorText::damaged(shortName));
        error("damaged, long name", mci::ErrorText::damaged(longName));
        error("cannot seek", mci::ErrorText::cannotSeek(shortName));
        error("no sound server", mci::ErrorText::noSoundServer(mci::ErrorText::systemError(ECONNREFUSED)));
        error("outputs still closing", mci::ErrorText::noAudioOutput(mci::ErrorText::outputsStillClosing()));
        error("sound server silent", mci::ErrorText::noAudioOutput(mci::ErrorText::soundServerSilent(3)));
        error("open timed out", mci::ErrorText::openTimedOut(longName, 5));
        error("out of memory", mci::ErrorText::outOfMemory(longName));
        error("no thread", mci::ErrorText::noThread(shortName, EAGAIN));
        error("stop before open", mci::ErrorText::notOpen());
        QTest::newRow("site") << false << ContactSiteText;
        QTest::newRow("e-mail") << false << ContactMailText;
        QTest::newRow("ICQ") << false << ContactIcqText;
        QTest::newRow("blog") << false << ContactBlogText;
    }
    void boxShowsItsWholeText()
    {
        QFETCH(bool, errorBox);
        QFETCH(QString, text);
        QStringList faults;
        QString shown;
        const ModalAnswer answer([&](QWidget& box) {
            const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                shown = label->text();
                faults = wholeTextFaults(*label, box);
            } else {
                faults << QStringLiteral("no text label");
            }
            box.close();
        });
        if (errorBox)
            Application->ShowException(text);
        else
            ShowMessage(text);
        QVERIFY(answer.answered());
        QVERIFY(shown.startsWith(text));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestMessageBoxText)
#include "test_message_box_text.moc"
