// The least a Qt Widgets program does before its window is painted: a QApplication and one window of the main
// window's client size with one label. bench/compare times it beside Tembrolo's start-up, as Qt's floor.
//   bare_qt_window
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(338, 252);
    QLabel label(QStringLiteral("Tembrolo"), &window);
    window.show();
    return application.exec();
}
