// The music procedures: what each asks of a device that records it, and what the real device
// then plays; the music timer's tick and the reply it reads; the device's stop notice, which
// runs the tick while the music timer is enabled and never after a halt; and a game started
// in its window and on the real device, with and without its music file.
#include "StderrCapture.h"
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "wavfiles.h"

#include "music/MixerDevice.h"
#include "music/SharedProcedures.h"
#include "screen/RealSeams.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

using namespace olvenna;

using Calls = QList<QByteArray>;
using Mode = SoundDevice::Mode;
Q_DECLARE_METATYPE(SoundDevice::Mode)

class TestMusicProcedures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("SDL_AUDIODRIVER", "dummy"); }
    void calls_data();
    void calls();
    void onTheRealDevice_data();
    void onTheRealDevice();
    void tick_data();
    void tick();
    void saysStopped_data();
    void saysStopped();
    void stopNotice();
    void lifeOfTheMusic();
    void gameOnTheRealDevice_data();
    void gameOnTheRealDevice();
};

namespace {

// The device's answer to a status query: "playing", "stopped", or "not open".
QByteArray status(SoundDevice& device)
{
    Mode mode = Mode::Stopped;
    if (device.status(mode) == SoundDevice::NotOpen)
        return "not open";
    return mode == Mode::Playing ? "playing" : "stopped";
}

// Steps, in order: "open" the music, "open-odd" the same music under a folder with blanks and
// non-ASCII letters, "open-missing" a file that is not there, "open-quoted" one with a double
// quote in its name, "play", "close".
void perform(SharedProcedures& bgm, const QStringList& steps, const QString& folder, const QString& odd)
{
    for (const QString& step : steps) {
        if (step == QLatin1String("open"))
            bgm.MidiOpen(folder + QStringLiteral("/bgm.wav"));
        else if (step == QLatin1String("open-odd"))
            bgm.MidiOpen(odd + QStringLiteral("/bgm.wav"));
        else if (step == QLatin1String("open-missing"))
            bgm.MidiOpen(folder + QStringLiteral("/none.wav"));
        else if (step == QLatin1String("open-quoted"))
            bgm.MidiOpen(folder + QStringLiteral("/\"bgm\".wav"));
        else if (step == QLatin1String("play"))
            bgm.MidiPlay();
        else if (step == QLatin1String("close"))
            bgm.MidiClose();
        else
            qFatal("no step %s", qPrintable(step));
    }
}

} // namespace

void TestMusicProcedures::calls_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("bgmFlag");
    QTest::addColumn<int>("answer"); // what the device gives back for every call
    QTest::addColumn<Calls>("calls");
    QTest::addColumn<int>("result"); // mciResult afterwards

    const QByteArray open = "open /games/bgm.wav";
    const int ok = SoundDevice::Ok;
    QTest::newRow("open closes first") << QStringList{"open"} << -1 << ok << Calls{"close", open} << ok;
    QTest::newRow("open, play") << QStringList{"open", "play"} << -1 << ok << Calls{"close", open, "play"} << ok;
    // The local 8-bit encoding's bytes of the path, as the test runs in UTF-8.
    QTest::newRow("a path with blanks and non-ASCII letters")
        << QStringList{"open-odd"} << -1 << ok << Calls{"close", "open /my games/プレイヤー/bgm.wav"} << ok;
    QTest::newRow("close") << QStringList{"close"} << -1 << ok << Calls{"close"} << ok;
    QTest::newRow("open, play, close") << QStringList{"open", "play", "close"} << -1 << ok
                                       << Calls{"close", open, "play", "close"} << ok;
    // Only -1 is true; otherwise nothing is sent and the last result stays.
    QTest::newRow("music off (0): play sends nothing")
        << QStringList{"play"} << 0 << int(SoundDevice::NotOpen) << Calls{} << ok;
    QTest::newRow("music off (1): play sends nothing")
        << QStringList{"play"} << 1 << int(SoundDevice::NotOpen) << Calls{} << ok;
    QTest::newRow("music off (1) after an open") << QStringList{"open", "play"} << 1 << int(SoundDevice::FileMissing)
                                                 << Calls{"close", open} << int(SoundDevice::FileMissing);
    // The last result is the last call's.
    QTest::newRow("a failing device: the open's result is kept")
        << QStringList{"open"} << -1 << int(SoundDevice::FileMissing) << Calls{"close", open}
        << int(SoundDevice::FileMissing);
    QTest::newRow("a failing device: the play's result is kept")
        << QStringList{"play"} << -1 << int(SoundDevice::NotOpen) << Calls{"play"} << int(SoundDevice::NotOpen);
    // A name the open command cannot carry never reaches the device: the game plays silent.
    QTest::newRow("a path with a double quote")
        << QStringList{"open-quoted"} << -1 << ok << Calls{"close"} << int(SoundDevice::UnknownCommand);
    QTest::newRow("a path with a double quote, then play")
        << QStringList{"open-quoted", "play"} << -1 << ok << Calls{"close", "play"} << ok;
}

void TestMusicProcedures::calls()
{
    QFETCH(QStringList, steps);
    QFETCH(int, bgmFlag);
    QFETCH(int, answer);
    QFETCH(Calls, calls);
    QFETCH(int, result);

    RecordingSound device;
    device.result = SoundDevice::Result(answer);
    SharedProcedures bgm(device);
    bgm.setBgmFlag(int16_t(bgmFlag));
    QCOMPARE(bgm.bgmFlag(), int16_t(bgmFlag));
    perform(bgm, steps, QStringLiteral("/games"), QStringLiteral("/my games/プレイヤー"));
    QCOMPARE(device.commands, calls);
    QCOMPARE(bgm.mciResult(), result);
}

void TestMusicProcedures::onTheRealDevice_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("bgmFlag");
    QTest::addColumn<QByteArray>("heard");
    QTest::addColumn<int>("result"); // mciResult afterwards: what the last command sent returned

    const int ok = SoundDevice::Ok;
    QTest::newRow("open, play: the music plays") << QStringList{"open", "play"} << -1 << QByteArray("playing") << ok;
    QTest::newRow("a path with blanks and non-ASCII letters")
        << QStringList{"open-odd", "play"} << -1 << QByteArray("playing") << ok;
    QTest::newRow("open, play, close: the music stops")
        << QStringList{"open", "play", "close"} << -1 << QByteArray("not open") << ok;
    QTest::newRow("played again after a close and an open")
        << QStringList{"open", "play", "close", "open", "play"} << -1 << QByteArray("playing") << ok;
    QTest::newRow("open twice: the second open replaces the first")
        << QStringList{"open", "play", "open", "play"} << -1 << QByteArray("playing") << ok;
    QTest::newRow("an open closes what played before, even when it fails") << QStringList{"open", "play",
        "open-missing", "play"} << -1 << QByteArray("not open") << int(SoundDevice::NotOpen);
    QTest::newRow("opened, not played") << QStringList{"open"} << -1 << QByteArray("stopped") << ok;
    QTest::newRow("music off (0): play does nothing")
        << QStringList{"open", "play"} << 0 << QByteArray("stopped") << ok;
    QTest::newRow("music off (1): play does nothing")
        << QStringList{"open", "play"} << 1 << QByteArray("stopped") << ok;
    QTest::newRow("play before any open")
        << QStringList{"play"} << -1 << QByteArray("not open") << int(SoundDevice::NotOpen);
    QTest::newRow("the open failure is kept")
        << QStringList{"open-missing"} << -1 << QByteArray("not open") << int(SoundDevice::FileMissing);
    QTest::newRow("close with nothing open")
        << QStringList{"close"} << -1 << QByteArray("not open") << int(SoundDevice::NotOpen);
}

void TestMusicProcedures::onTheRealDevice()
{
    QFETCH(QStringList, steps);
    QFETCH(int, bgmFlag);
    QFETCH(QByteArray, heard);
    QFETCH(int, result);

    QTemporaryDir dir;
    const QString odd = dir.filePath(QStringLiteral("my games/プレイヤー"));
    QVERIFY(QDir().mkpath(odd));
    const wav::Sound tone = wav::encode(wav::Encoding::Pcm16, 44100, 2, wav::tone(44100, 2));
    wav::write(dir.filePath(QStringLiteral("bgm.wav")), tone.file);
    wav::write(odd + QStringLiteral("/bgm.wav"), tone.file);

    MixerDevice device;
    SharedProcedures bgm(device);
    bgm.setBgmFlag(int16_t(bgmFlag));
    perform(bgm, steps, dir.path(), odd);
    QCOMPARE(bgm.mciResult(), result);
    QCOMPARE(status(device), heard);
}

void TestMusicProcedures::tick_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("answer"); // what the device gives back for every call
    QTest::addColumn<int>("bgmFlag");
    QTest::addColumn<bool>("restarts");

    QTest::newRow("stopped") << Mode::Stopped << int(SoundDevice::Ok) << -1 << true;
    QTest::newRow("playing") << Mode::Playing << int(SoundDevice::Ok) << -1 << false;
    // The query fails: the reply's blanks stay, which do not say stopped.
    QTest::newRow("not open") << Mode::Stopped << int(SoundDevice::NotOpen) << -1 << false;
    QTest::newRow("playback failed") << Mode::Stopped << int(SoundDevice::PlaybackFailed) << -1 << false;
    QTest::newRow("bgmFlag 0") << Mode::Stopped << int(SoundDevice::Ok) << 0 << false;
    QTest::newRow("bgmFlag 1") << Mode::Stopped << int(SoundDevice::Ok) << 1 << false;
}

void TestMusicProcedures::tick()
{
    QFETCH(Mode, mode);
    QFETCH(int, answer);
    QFETCH(int, bgmFlag);
    QFETCH(bool, restarts);

    // As the game calls it: in a run, through the run's music.
    GameFolder folder;
    Game game(folder.path());
    RunProbe::music(game.run).setBgmFlag(int16_t(bgmFlag));
    game.sound.statusReply = mode;
    game.sound.result = SoundDevice::Result(answer);
    RunProbe::music(game.run).BgmTim_Timer();

    Calls sent{"status"};
    if (restarts)
        sent << "seek to start"
             << "play from start";
    QCOMPARE(game.sound.commands, sent);
    // The query's own result is never kept.
    QCOMPARE(game.run.music().mciResult(), int32_t(SoundDevice::Ok));
}

void TestMusicProcedures::saysStopped_data()
{
    QTest::addColumn<QByteArray>("reply"); // what the buffer holds, up to its NUL
    QTest::addColumn<bool>("stopped");

    QTest::newRow("stopped") << QByteArray("stopped") << true;
    QTest::newRow("Stopped") << QByteArray("Stopped") << true;
    QTest::newRow("STOPPED") << QByteArray("STOPPED") << true;
    QTest::newRow("a longer reply that begins with it") << QByteArray("stopped and more") << true;
    QTest::newRow("playing") << QByteArray("playing") << false;
    QTest::newRow("shorter than 7 characters") << QByteArray("stoppe") << false;
    QTest::newRow("an empty reply") << QByteArray("") << false;
    QTest::newRow("no reply: the blanks stay") << QByteArray(16, ' ') << false;
    QTest::newRow("blanks before it") << QByteArray(" stopped") << false;
}

void TestMusicProcedures::saysStopped()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, stopped);
    QCOMPARE(olvenna::saysStopped(reply.constData()), stopped);
}

void TestMusicProcedures::stopNotice()
{
    const Calls restart{"status", "seek to start", "play from start"};
    RecordingSound device;
    {
        SharedProcedures bgm(device);
        bgm.setBgmFlag(-1);
        QVERIFY(bgm.BgmTim().enabled);
        QCOMPARE(bgm.BgmTim().interval, 0);
        // Queued: nothing runs until the event loop delivers it.
        device.stopByItself();
        QCOMPARE(device.commands, Calls());
        QCoreApplication::processEvents();
        QCOMPARE(device.commands, restart);
        // Each notice, one tick.
        device.stopByItself();
        device.stopByItself();
        QCoreApplication::processEvents();
        QCOMPARE(device.commands, restart + restart + restart);
        // A notice already on its way when the music halts runs nothing, nor does a later one.
        device.commands.clear();
        device.stopByItself();
        bgm.halt();
        QVERIFY(!bgm.BgmTim().enabled);
        QCoreApplication::processEvents();
        device.stopByItself();
        QCoreApplication::processEvents();
        QCOMPARE(device.commands, Calls());
        device.stopByItself(); // still on its way as the music goes
    }
    // Gone with the music: a notice after it runs nothing, and does not crash.
    QCoreApplication::processEvents();
    device.stopByItself();
    QCoreApplication::processEvents();
    QCOMPARE(device.commands, Calls());
}

void TestMusicProcedures::lifeOfTheMusic()
{
    GameFolder folder;
    folder.complete();
    Window game(folder.path());
    game.sound.statusReply = Mode::Playing;
    game.startUp();
    QVERIFY(game.fatal.reports.isEmpty());
    const QByteArray open = "open bgm.wav";
    QCOMPARE(game.sound.commands.mid(0, 3), (Calls{"close", open, "play"}));
    QCOMPARE(game.run().music().bgmFlag(), SharedProcedures::FlagTrue);
    // The timer is on, and never polls: nothing is asked while the sound plays, and the window
    // runs no clock for it.
    QVERIFY(game.run().music().BgmTim().enabled);
    QCOMPARE(game.run().music().BgmTim().interval, 0);
    const QTimer* const clock = game.fom->findChild<QTimer*>(QStringLiteral("BgmTim"));
    QVERIFY(!clock || !clock->isActive());
    QCoreApplication::processEvents();
    QCOMPARE(game.sound.commands.size(), 3);

    // Each time the sound stops by itself, the device's notice runs the timer's handler once,
    // which restarts the sound from its beginning.
    game.sound.statusReply = Mode::Stopped;
    for (int stop = 1; stop <= 3; ++stop) {
        game.sound.stopByItself();
        QCoreApplication::processEvents();
        QCOMPARE(game.sound.commands.size(), 3 + 3 * stop);
        QCOMPARE(game.sound.commands.mid(3 * stop), (Calls{"status", "seek to start", "play from start"}));
    }
    // A notice while the sound plays again restarts nothing.
    game.sound.statusReply = Mode::Playing;
    game.sound.stopByItself();
    QCoreApplication::processEvents();
    QCOMPARE(game.sound.commands.size(), 13);
    QCOMPARE(game.sound.commands.last(), QByteArray("status"));
    // Once the game has stopped on a fatal failure, no notice runs the handler.
    game.run().dispatch([] { throw std::runtime_error("a failure"); });
    QVERIFY(game.run().isHalted());
    QVERIFY(!game.run().music().BgmTim().enabled);
    game.sound.statusReply = Mode::Stopped;
    game.sound.stopByItself();
    QCoreApplication::processEvents();
    QCOMPARE(game.sound.commands.size(), 13);

    game.run().Form_Unload();
    QCOMPARE(game.sound.commands.last(), QByteArray("close"));
}

void TestMusicProcedures::gameOnTheRealDevice_data()
{
    QTest::addColumn<QString>("music");
    QTest::addColumn<QByteArray>("warning");
    QTest::newRow("with bgm.wav: the music plays") << "a sound" << QByteArray();
    QTest::newRow("without bgm.wav: silent, nothing reported") << "" << QByteArray();
    QTest::newRow("a named pipe as bgm.wav: no wait for a writer, silent, one warning")
        << "a pipe" << QByteArray("bgm.wav: not a regular file; playing without music\n");
}

void TestMusicProcedures::gameOnTheRealDevice()
{
    QFETCH(QString, music);
    QFETCH(QByteArray, warning);
    const bool withMusic = music == QLatin1String("a sound");
    GameFolder folder;
    folder.complete();
    const QString file = folder.path() + QStringLiteral("/bgm.wav");
    if (withMusic) {
        const wav::Sound tone = wav::encode(wav::Encoding::Pcm16, 44100, 2, wav::tone(44100, 2));
        wav::write(file, tone.file);
    } else if (music == QLatin1String("a pipe")) {
        QVERIFY(mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    }

    StderrCapture stderrText;
    {
        const GameDir dir = GameDir::open(QFile::encodeName(folder.path()));
        RealSeams real(dir);
        FatalRecorder fatal;
        RecordingView view(fatal);
        Run run(real.seams().run, view);
        run.dispatch([&] { run.Form_Load(); });
        run.dispatch([&] { run.Form_Activate(); });
        for (int tick = 0; tick < 5; ++tick) // the music timer, as a stop notice runs it
            run.dispatch([&] { RunProbe::music(run).BgmTim_Timer(); });
        QCOMPARE(status(*real.audio), withMusic ? QByteArray("playing") : QByteArray("not open"));
        run.dispatch([&] { run.Form_Unload(); });
        QCOMPARE(status(*real.audio), QByteArray("not open"));
        QCOMPARE(fatal.reports, QStringList());
    }
    QCOMPARE(stderrText.release(), warning.isEmpty() ? QByteArray() : "olvenna: warning: " + warning);
}

QTEST_MAIN(TestMusicProcedures)
#include "test_music_procedures.moc"
