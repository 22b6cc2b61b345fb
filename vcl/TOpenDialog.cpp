#include "TOpenDialog.h"

#include "EOutOfResources.h"
#include "FirstEvent.h"
#include "OpenDescriptors.h"
#include "OpenDialogFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIcon>
#include <QPixmapCache>
#include <QScopeGuard>

#include <malloc.h>

namespace {

// The most the dialogs took while they opened, counted under a limit on descriptors: Qt's 7, GTK's 6 (where one
// of their threads finds none, GLib ends the process). Three more for what a folder or desktop other than the
// measured ones may open beside them: a GTK dialog's connections to GVfs, icon theme files, the folder listed.
constexpr long dialogDescriptors = 10;

// Says so in the error box instead of a dialog that would take the program down.
void requireRoomForDialog()
{
    const std::optional<vcl::OpenDescriptors> descriptors = vcl::countOpenDescriptors();
    if (descriptors && descriptors->limit - descriptors->open < dialogDescriptors)
        throw EOutOfResources(QStringLiteral("Недостаточно свободных дескрипторов файлов для диалога открытия: "
                                             "открыто %1 из %2 допустимых")
                                  .arg(descriptors->open)
                                  .arg(descriptors->limit)
                                  .toStdString());
}

// Fixes a dialog at the size it first shows with. (Subclassing QFileDialog instead would rule out the
// desktop's own dialog.)
class KeepFirstSize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QWidget*>(watched);
            dialog->setFixedSize(dialog->size());
        }
        return false;
    }
};

// What the dialog built and freed (its file model, icons at every size), which the C library would keep, and the
// pixmaps it left in the style's cache go back to the system once the event loop runs.
void giveBackFreedMemoryLater()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            QPixmapCache::clear();
            malloc_trim(0);
        },
        Qt::QueuedConnection);
}

}  // namespace

TOpenDialog::TOpenDialog(QWidget* parent)
    : QWidget(parent)
{
    hide();
    // Qt's dialog reads the desktop's icon theme (its index and cache) at its first icon, once in a process. Read
    // once the window is on the screen, it is not on the way from the menu to the first dialog.
    if (parent)
        vcl::afterFirstPaint(*window(), *this, [] { (void)QIcon::hasThemeIcon(QStringLiteral("folder")); });
}

bool TOpenDialog::Execute()
{
    requireRoomForDialog();
    // The dialog goes before the caller acts on the choice: taken down after the open, it lost clicks on the menu
    // bar right after an Open under load. The memory it leaves goes back later.
    const auto memoryGivenBackLater = qScopeGuard(giveBackFreedMemoryLater);
    QFileDialog dialog(window());
    // Its accept mode stays as made, AcceptOpen: set again, Qt would make its Open and Cancel buttons anew and
    // decode their icons once more.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog names itself; the desktop's (a GTK or portal platform theme) shows only the title it is given.
    dialog.setWindowTitle(QFileDialog::tr("Open"));
    // The file-type list shows the names alone, the patterns stay behind them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList nameFilters = vcl::nameFiltersFromFilter(filter_);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        dialog.selectNameFilter(nameFilters.value(filterIndex_ - 1, nameFilters.front()));
    }
    if (!fileName_.isEmpty())
        dialog.selectFile(fileName_);
    // Qt's file model watches each folder it lists, and closing those watches makes the kernel wait out a grace
    // period (12–24 ms, measured) that would fall between the user's Return and the first sound. So the model stops
    // watching once the dialog has the focus (and its first paint is out): the wait falls while the user reads the
    // dialog, and a folder then lists what it held when the dialog came to it.
    vcl::afterFirstEvent(dialog, QEvent::WindowActivate, dialog, [&dialog] {
        if (auto* files = dialog.findChild<QFileSystemModel*>())
            files->setOption(QFileSystemModel::DontWatchForChanges);
    });
    KeepFirstSize keepFirstSize;
    if (options_.testFlag(ofEnableSizing))
        dialog.setSizeGripEnabled(true);
    else
        dialog.installEventFilter(&keepFirstSize);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName_ = dialog.selectedFiles().front();
    if (const int chosenType = vcl::filterIndexOf(nameFilters, dialog.selectedNameFilter()); chosenType > 0)
        filterIndex_ = chosenType;
    return true;
}

QString TOpenDialog::FileName() const
{
    return fileName_;
}

void TOpenDialog::setFileName(const QString& fileName)
{
    fileName_ = fileName;
}

QString TOpenDialog::Filter() const
{
    return filter_;
}

void TOpenDialog::setFilter(const QString& filter)
{
    filter_ = filter;
}

int TOpenDialog::FilterIndex() const
{
    return filterIndex_;
}

void TOpenDialog::setFilterIndex(int filterIndex)
{
    filterIndex_ = filterIndex;
}

TOpenDialog::TOpenOptions TOpenDialog::Options() const
{
    return options_;
}

void TOpenDialog::setOptions(TOpenOptions options)
{
    options_ = options;
}
