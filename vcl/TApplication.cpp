#include "TApplication.h"

#include "ApplicationTitle.h"
#include "CentredMessageBox.h"
#include "ErrorBoxText.h"
#include "FontConfigurationLoad.h"
#include "FontSubstitutes.h"
#include "PixelArt.h"
#include "Translations.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QIcon>
#include <QImage>

#include <optional>

namespace {

// Compiled into the program by its resource file; a binary without it (a test) keeps Qt's default icon.
const QString iconResource = QStringLiteral(":/MAINICON.xpm");

TApplication application;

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

TForm* TApplication::MainForm() const
{
    return mainForm_;
}

void TApplication::ShowException(const QString& message)
{
    vcl::CentredMessageBox::showModal(QMessageBox::Critical, vcl::errorBoxText(message));
}
