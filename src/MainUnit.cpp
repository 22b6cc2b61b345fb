#include "MainUnit.h"

TForm1* Form1 = nullptr;

TForm1::TForm1()
{
    setupUi(this);
}

// A cancelled dialog leaves everything as it was: whatever plays goes on playing. The bar's Play leaves the
// bar showing that it plays.
void TForm1::Button1Click()
{
    if (!OpenDialog1->Execute())
        return;
    MediaPlayer1->setFileName(OpenDialog1->FileName());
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
