#include "Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2()
    : TForm([this] { setupUi(this); }), Ui::TForm2()
{
}

// Not the main form: closing only hides it.
void TForm2::Button1Click()
{
    Close();
}
