#include "TApplication.h"

#include "ApplicationTitle.h"
#include "CentredMessageBox.h"
#include "ErrorBoxText.h"
#include "FontConfigurationLoad.h"
#include "FontSubstitutes.h"
#include "PixelArt.h"
#include "SessionBusProbe.h"
#include "Translations.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QIcon>
#include <QImage>

#include <cstdio>
#include <optional>

namespace {

// Compiled into the program by its resource file; a binary without it (a test) keeps Qt's default icon.
const QString iconResource = QStringLiteral(":/MAINICON.xpm");

// A bus that has not answered by then is taken to be stopped: the window comes up that much later at most.
constexpr std::chrono::milliseconds sessionBusBound{500};

TApplication application;

// Qt's accessibility bridge, and GTK's where a GTK platform theme is loaded, ask the session bus for the
// accessibility bus and wait for it without a bound. Told of an accessibility bus that cannot be reached, Qt's
// asks nobody; GTK's is not loaded (told the same, it would warn of it). An accessibility bus the user names is
// kept: it does not go through the session bus. True where accessibility is taken off.
bool keepAccessibilityOffSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return false;
    qputenv("AT_SPI_BUS_ADDRESS", "unix:path=/dev/null");
    qputenv("NO_AT_BRIDGE", "1");
    return true;
}

// Where the bus does not answer, or there is none, Qt's accessibility keeps off it; a bus that does not answer is
// told of once, on standard error.
vcl::SessionBus askSessionBusForQt(const QString& title)
{
    const vcl::SessionBus bus = vcl::askSessionBus(sessionBusBound);
    if (bus == vcl::SessionBus::Answers)
        return bus;
    const bool withoutAccessibility = keepAccessibilityOffSessionBus();
    if (bus == vcl::SessionBus::Silent)
        std::fprintf(stderr, "%s: шина сеанса D-Bus не отвечает, программа работает без неё%s.\n",
                     title.toLocal8Bit().constData(), withoutAccessibility ? " и без специальных возможностей" : "");
    return bus;
}

}  // namespace

TApplication* const Application = &application;

TApplication::TApplication()
    : executablePath_(QFile::encodeName(vcl::runningExecutablePath()).toStdString())
{
    title_ = vcl::titleFromExecutablePath(QFile::decodeName(executablePath_.c_str()));
}

void TApplication::Initialize()
{
    if (initialized_)
        return;
    initialized_ = true;
    std::optional<vcl::FontConfigurationLoad> fontConfiguration;
    if (!QCoreApplication::instance()) {
        // Before Qt, which connects to the bus when it starts, and before the font thread, which reads the
        // environment that this may change.
        sessionBus_ = askSessionBusForQt(title_);
        fontConfiguration.emplace();
        argv_[0] = executablePath_.data();
        qt_ = new QApplication(argc_, argv_);
    }
    // Only the main form ends the program, whichever windows are still open.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A form's menu is part of its layout: the window's outer size counts it, and every control sits below it.
    // A desktop's global menu would take it out of the window; asking the session bus whether there is one
    // would also hold the first window for a round trip.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // The program keeps no settings, and Qt's file dialog cannot be told not to keep its own (history, last
    // folder): under /dev/null no folder can be made, for root neither, so closing the dialog writes nothing,
    // nor syncs a file between the user's Return and the first sound.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    vcl::installQtTranslations();
    fontConfiguration.reset();  // Qt's font database reads the configuration next
    installFontSubstitutes();
    if (QFile::exists(iconResource))
        QApplication::setWindowIcon(vcl::pixelArtIcon(QImage(iconResource, "XPM")));
}

void TApplication::adopt(TForm& form)
{
    form.Adopted();
    forms_.emplace_back(&form);
    if (!mainForm_)
        mainForm_ = &form;
}

void TApplication::Run()
{
    Initialize();
    if (mainForm_ && !terminated_) {
        mainForm_->Show();
        running_ = true;
        QApplication::exec();
        running_ = false;
    }
    destroyForms();
    delete qt_;
    qt_ = nullptr;
}

void TApplication::destroyForms()
{
    for (auto form = forms_.rbegin(); form != forms_.rend(); ++form)
        delete form->data();
    forms_.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Outside the loop exit() would mark every later event loop as finished before it starts.
    if (running_)
        QCoreApplication::exit(0);
}

bool TApplication::Terminated() const
{
    return terminated_;
}

QString TApplication::Title() const
{
    return title_;
}

void TApplication::setTitle(const QString& title)
{
    title_ = title;
}

bool TApplication::SessionBusAnswers() const
{
    return sessionBus_ == vcl::SessionBus::Answers;
}

TForm* TApplication::MainForm() const
{
    return mainForm_;
}

void TApplication::ShowException(const QString& message)
{
    vcl::CentredMessageBox::showModal(QMessageBox::Critical, vcl::errorBoxText(message));
}
