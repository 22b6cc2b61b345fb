#include "MainUnit.h"

#include "Unit2.h"
#include "vcl/Dialogs.h"
#include "vcl/Dispatch.h"

TForm1* Form1 = nullptr;

const QString ContactSiteText = QStringLiteral("https://tembrolo.example.org/");
const QString ContactMailText = QStringLiteral("mailto: author@example.org");
const QString ContactIcqText = QStringLiteral("ICQ: 000-000-000");
const QString ContactBlogText = QStringLiteral("https://blog.example.org/tembrolo");

TForm1::TForm1()
{
    setupUi(this);
}

// A cancelled dialog leaves everything as it was: whatever plays goes on playing.
void TForm1::Button1Click()
{
    if (!OpenDialog1->Execute())
        return;
    OpenAndPlay(OpenDialog1->FileName());
}

// Queued, so that it runs once the event loop has shown the window; a failure goes to the error box, as a
// handler's does.
void TForm1::PlayOnceShown(const QString& fileName)
{
    QMetaObject::invokeMethod(
        this, [this, fileName] { vcl::dispatchHandler([&] { OpenAndPlay(fileName); }); }, Qt::QueuedConnection);
}

// The bar's Play leaves the bar showing that it plays.
void TForm1::OpenAndPlay(const QString& fileName)
{
    MediaPlayer1->setFileName(fileName);
    MediaPlayer1->Open();
    MediaPlayer1->Play();
}

void TForm1::N2Click()
{
    Button1Click();
}

void TForm1::N3Click()
{
    MediaPlayer1->Stop();
}

void TForm1::Button2Click()
{
    Close();
}

void TForm1::N5Click()
{
    Close();
}

// Show centres the help window the first time only; when it is shown already it comes to the front.
void TForm1::N6Click()
{
    Form2->Show();
}

// Each runs only when its button becomes the checked one: a click on the checked button shows nothing.
void TForm1::RadioButton1Click()
{
    ShowMessage(ContactSiteText);
}

void TForm1::RadioButton2Click()
{
    ShowMessage(ContactMailText);
}

void TForm1::RadioButton3Click()
{
    ShowMessage(ContactIcqText);
}

void TForm1::RadioButton4Click()
{
    ShowMessage(ContactBlogText);
}
