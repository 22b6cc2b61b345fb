#pragma once

#include <QFlags>
#include <QString>
#include <QWidget>

// The open-file dialog as a component of a form. It has no place on the window: in the .ui it is a hidden
// child of the central widget whose properties carry the settings, for example
//     <widget class="TOpenDialog" name="OpenDialog1">
//      <property name="Filter"><string>MP3|*.mp3|Wav, wave|*.wav; *.wave</string></property>
//      <property name="FilterIndex"><number>1</number></property>
//      <property name="Options"><set>TOpenDialog::ofHideReadOnly|TOpenDialog::ofEnableSizing</set></property>
//     </widget>
// Execute shows the desktop's own dialog where the platform offers one, Qt's widget dialog otherwise.
class TOpenDialog : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(QString Filter READ Filter WRITE setFilter)
    Q_PROPERTY(int FilterIndex READ FilterIndex WRITE setFilterIndex)
    Q_PROPERTY(TOpenOptions Options READ Options WRITE setOptions)
public:
    enum TOpenOption {
        // Neither dialog has an "open as read-only" check box, so it is hidden with or without this option.
        ofHideReadOnly = 0x1,
        // The user may resize the dialog; without it Qt's widget dialog keeps its first size.
        ofEnableSizing = 0x2,
    };
    Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
    Q_FLAG(TOpenOptions)

    explicit TOpenDialog(QWidget* parent = nullptr);

    // Shows the dialog modally over this component's window, with FileName preselected. True when the user
    // confirmed a file: FileName is then its full path and FilterIndex the file type chosen last. A name that
    // no file has yet is accepted. False when the dialog was cancelled; nothing changes then. Throws
    // EOutOfResources, showing no dialog, where the process has too few descriptors left for one.
    bool Execute();

    QString FileName() const;
    void setFileName(const QString& fileName);
    // "Name|pattern|Name|pattern", where one pattern may list several: "*.wav; *.wave".
    QString Filter() const;
    void setFilter(const QString& filter);
    // 1-based: the file type selected when the dialog opens (the first one when out of range).
    int FilterIndex() const;
    void setFilterIndex(int filterIndex);
    TOpenOptions Options() const;
    void setOptions(TOpenOptions options);

private:
    QString fileName_;
    QString filter_;
    int filterIndex_ = 1;
    TOpenOptions options_ = {ofHideReadOnly, ofEnableSizing};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenDialog::TOpenOptions)
