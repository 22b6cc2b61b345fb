// The program: its command line, the application object, its windows in the order they are created, and the
// event loop.
#include "CommandLine.h"
#include "MainUnit.h"
#include "MediaPlayer2.h"
#include "Unit2.h"
#include "vcl/TApplication.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;
    Application->Initialize();
    // Its desktop entry, by the id the AppStream component shares: what a desktop matches its windows with.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.tembrolo"));
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    if (!commandLine.file.isEmpty())
        Form1->PlayOnceShown(commandLine.file);
    MediaPlayer2::offerWhenPainted(*Form1);
    Application->Run();
    return 0;
}
