// The program: the application object, its windows in the order they are created, and the event loop.
#include "MainUnit.h"
#include "Unit2.h"
#include "vcl/TApplication.h"

int main()
{
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->Run();
    return 0;
}
