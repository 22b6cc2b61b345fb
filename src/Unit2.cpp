#include "Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2()
{
    setupUi(this);
}

// Not the main form: closing only hides it.
void TForm2::Button1Click()
{
    Close();
}
