#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class MediaPlayer2Player;
class TForm1;
class TMediaPlayer;

// The desktop's media keys and media widget reach the player through MPRIS 2 on the session bus
// (org.mpris.MediaPlayer2.tembrolo): every method does what the matching bar button does, and the bar shows it.
class MediaPlayer2 : public QObject {
    Q_OBJECT
public:
    // Offers the main window's bar on the session bus once the window has first been painted, so that start-up
    // does not wait for the bus. Without a session bus that answers there is none to offer it on.
    static void offerWhenPainted(TForm1& form);

    TForm1& form() const { return form_; }
    TMediaPlayer& bar() const;
    // What the Player interface tells, as D-Bus carries it.
    QVariantMap playerProperties() const;

private:
    explicit MediaPlayer2(TForm1& form);
    void publish();
    // Tells the bus of every Player property that has changed since last told.
    void announceChanges();

    TForm1& form_;
    const MediaPlayer2Player* const player_;  // its child, the Player interface
    QVariantMap told_;
};

// org.mpris.MediaPlayer2: the program itself.
class MediaPlayer2Root : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(bool CanRaise READ yes)
    Q_PROPERTY(bool CanQuit READ yes)
    Q_PROPERTY(bool CanSetFullscreen READ no)
    Q_PROPERTY(bool Fullscreen READ no)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QStringList SupportedUriSchemes READ uriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ mimeTypes)
public:
    explicit MediaPlayer2Root(MediaPlayer2& player);

    QString identity() const;
    QString desktopEntry() const;
    bool yes() const { return true; }
    bool no() const { return false; }
    QStringList uriSchemes() const;
    QStringList mimeTypes() const;

public slots:
    void Raise();
    void Quit();

private:
    MediaPlayer2& player_;
};

// org.mpris.MediaPlayer2.Player: the bar.
class MediaPlayer2Player : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MediaPlayer2Player(MediaPlayer2& player);

    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong position() const;
    double one() const { return 1.0; }
    bool yes() const { return true; }
    bool no() const { return false; }
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;

public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next() {}
    void Previous() {}
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& track, qlonglong position);
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);

private:
    MediaPlayer2& player_;
};
