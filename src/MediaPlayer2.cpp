/*
 * Exports one object on the session bus that carries two adaptors, one for the program and one for
 * playback. Playback calls from the bus become presses and seeks on the main window's bar, run
 * through vcl::dispatchHandler. The other way, the bar's Changed signal has the current properties
 * compared with those last told, and only the differences are broadcast. Playback state is read
 * from the bar on each request; the last-told map serves that comparison alone.
 */
#include "MediaPlayer2.h"

#include "MainUnit.h"
#include "MprisTime.h"
#include "vcl/Dispatch.h"
#include "vcl/FirstEvent.h"
#include "vcl/TApplication.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString serviceName = QStringLiteral("org.mpris.MediaPlayer2.tembrolo");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The one track there is: the file that is open.
const QDBusObjectPath trackId(QStringLiteral("/org/example/tembrolo/track"));

}  // namespace

// The form owns this object as its QObject parent, so the reference to the form stays good for as
// long as this lives.
MediaPlayer2::MediaPlayer2(TForm1& form) : QObject(&form), form_(form), player_(new MediaPlayer2Player(*this))
{
    // No pointer is kept: as a child it is deleted with this object, and ExportAdaptors finds it
    // among the children.
    new MediaPlayer2Root(*this);
}

void MediaPlayer2::offerWhenPainted(TForm1& form)
{
    // libdbus would launch a bus of its own where the session has none, and leave it running; and a bus that does
    // not answer would hold the window at the connection.
    if (!Application->SessionBusAnswers())
        return;
    auto* offer = new MediaPlayer2(form);
    vcl::afterFirstPaint(form, *offer, [offer] { offer->publish(); });
}

void MediaPlayer2::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name is requested, so a client that sees the name appear
    // finds the object there.
    if (!bus.isConnected() || !bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors))
        return;
    // Asked for without waiting for the answer, as a bus that has stopped answering would hold the window for
    // libdbus's 25 s; a second player leaves the name to the first.
    QDBusMessage requestName = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    // RequestName takes a string and an unsigned 32-bit set of flags; a plain 0 would be sent as a
    // signed integer and not match. With no flags set, a name already taken is queued for.
    requestName << serviceName << 0u;
    bus.send(requestName);
    // Filled before the connection below, so that the first Changed is measured against the state
    // at publishing.
    told_ = playerProperties();
    connect(&bar(), &TMediaPlayer::Changed, this, &MediaPlayer2::announceChanges);
}

TMediaPlayer& MediaPlayer2::bar() const { return *form_.MediaPlayer1; }

// Position is absent because MPRIS does not announce it through PropertiesChanged: clients reckon
// it themselves and hear of jumps through Seeked.
QVariantMap MediaPlayer2::playerProperties() const
{
    return {{QStringLiteral("PlaybackStatus"), player_->playbackStatus()},
            {QStringLiteral("Metadata"), player_->metadata()},
            {QStringLiteral("CanPlay"), player_->canPlay()},
            {QStringLiteral("CanPause"), player_->canPause()},
            {QStringLiteral("CanSeek"), player_->canSeek()}};
}

void MediaPlayer2::announceChanges()
{
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    // If only the status went from Playing to Paused, the signal carries that one entry.
    for (auto property = now.cbegin(); property != now.cend(); ++property)
        if (told_.value(property.key()) != property.value())
            changed.insert(property.key(), property.value());
    told_ = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The last argument names properties invalidated without a value; it is empty because each
    // change is sent with its new value.
    signal << playerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

MediaPlayer2Root::MediaPlayer2Root(MediaPlayer2& player) : QDBusAbstractAdaptor(&player), player_(player) {}

QString MediaPlayer2Root::identity() const { return QStringLiteral("Tembrolo"); }

QString MediaPlayer2Root::desktopEntry() const { return QStringLiteral("org.example.tembrolo"); }

QStringList MediaPlayer2Root::uriSchemes() const { return {QStringLiteral("file")}; }

QStringList MediaPlayer2Root::mimeTypes() const
{
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"),
            QStringLiteral("audio/vnd.wave")};
}

void MediaPlayer2Root::Raise() { player_.form().Show(); }

void MediaPlayer2Root::Quit() { player_.form().Close(); }

MediaPlayer2Player::MediaPlayer2Player(MediaPlayer2& player) : QDBusAbstractAdaptor(&player), player_(player) {}

QString MediaPlayer2Player::playbackStatus() const
{
    switch (player_.bar().Mode()) {
    case mci::Mode::Playing: return QStringLiteral("Playing");
    case mci::Mode::Paused: return QStringLiteral("Paused");
    // MPRIS has just three states, so every other mode, NotOpen included, reads as Stopped.
    default: return QStringLiteral("Stopped");
    }
}

QVariantMap MediaPlayer2Player::metadata() const
{
    const TMediaPlayer& bar = player_.bar();
    if (bar.Mode() == mci::Mode::NotOpen)
        return {};
    const mci::Tags tags = bar.Tags();
    // Invalid UTF-8 (a WAV's INFO chunk in some other encoding) comes out with replacement characters: D-Bus
    // carries UTF-8 only.
    const QString title = QString::fromUtf8(tags.title);
    // The length must travel as a 64-bit integer, hence qlonglong. The encoded URL is pure ASCII,
    // so Latin-1 loses nothing.
    QVariantMap metadata{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId)},
                         {QStringLiteral("mpris:length"), qlonglong(mpris::microsecondsOf(bar.Length(), bar.SampleRate()))},
                         {QStringLiteral("xesam:url"), QString::fromLatin1(QUrl::fromLocalFile(bar.FileName()).toEncoded())},
                         {QStringLiteral("xesam:title"), title.isEmpty() ? QFileInfo(bar.FileName()).fileName() : title}};
    // MPRIS defines the artist as a list of strings, even for a single name.
    if (!tags.artist.empty())
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{QString::fromUtf8(tags.artist)});
    if (!tags.album.empty())
        metadata.insert(QStringLiteral("xesam:album"), QString::fromUtf8(tags.album));
    return metadata;
}

qlonglong MediaPlayer2Player::position() const
{
    // Frame 66150 at 44100 Hz gives 1500000 microseconds.
    return mpris::microsecondsOf(player_.bar().Position(), player_.bar().SampleRate());
}

bool MediaPlayer2Player::canPlay() const { return player_.bar().Capabilities().canPlay; }

bool MediaPlayer2Player::canPause() const { return player_.bar().Capabilities().canPause; }

bool MediaPlayer2Player::canSeek() const { return player_.bar().Capabilities().canSeek; }

void MediaPlayer2Player::Play()
{
    vcl::dispatchHandler([this] { player_.bar().Press(vcl::MediaButton::Play); });
}

void MediaPlayer2Player::Pause()
{
    // Checked first because MPRIS wants Pause to have no effect on a track that is already paused.
    if (player_.bar().Mode() == mci::Mode::Playing)
        vcl::dispatchHandler([this] { player_.bar().Press(vcl::MediaButton::Pause); });
}

void MediaPlayer2Player::PlayPause()
{
    if (player_.bar().Mode() == mci::Mode::Playing)
        Pause();
    else
        Play();
}

void MediaPlayer2Player::Stop()
{
    vcl::dispatchHandler([this] { player_.bar().Press(vcl::MediaButton::Stop); });
}

void MediaPlayer2Player::Seek(qlonglong offset)
{
    if (!canSeek())
        return;
    TMediaPlayer& bar = player_.bar();
    // From frame 44100 at 44100 Hz, an offset of -500000 microseconds is -22050 frames, so the
    // target is frame 22050.
    vcl::dispatchHandler([&] { bar.SeekTo(mpris::framesMovedBy(bar.Position(), offset, bar.SampleRate())); });
    // Read back from the bar, not worked out from the offset.
    emit Seeked(position());
}

void MediaPlayer2Player::SetPosition(const QDBusObjectPath& track, qlonglong at)
{
    TMediaPlayer& bar = player_.bar();
    // Both ends are accepted: for 441000 frames at 44100 Hz, 10000000 passes and 10000001 is
    // ignored. Ignored requests emit no Seeked.
    if (!canSeek() || track != trackId || at < 0 || at > mpris::microsecondsOf(bar.Length(), bar.SampleRate()))
        return;
    vcl::dispatchHandler([&] { bar.SeekTo(mpris::framesOf(at, bar.SampleRate())); });
    emit Seeked(position());
}
