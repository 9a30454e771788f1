// The music procedures on the real device: in the order the game calls them, the music plays
// and stops; the music timer's tick against a device that records what it is sent; and a game
// started on the real device, with and without its music file.
#include "StderrCapture.h"
#include "support/GameFolder.h"
#include "wavfiles.h"

#include "music/API定義用.h"
#include "screen/RealSeams.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace olvenna;

using Commands = QList<QByteArray>;

class TestMusicProcedures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("SDL_AUDIODRIVER", "dummy"); }
    void procedures_data();
    void procedures();
    void tick_data();
    void tick();
    void lifeOfTheMusic();
    void gameOnTheRealDevice_data();
    void gameOnTheRealDevice();
};

namespace {

// The device's answer to "status MIDI mode": "playing", "stopped", or "not open".
QByteArray status(API定義用::SoundDevice& device)
{
    QByteArray reply(16, '\0');
    if (device.mciSendString("status MIDI mode", reply.data(), 15, 0) == API定義用::NotOpen)
        return "not open";
    return QByteArray(reply.constData());
}

} // namespace

// Steps, in order: "open" the music, "open-odd" the same music under a folder with blanks and
// non-ASCII letters, "open-missing" a file that is not there, "play", "close".
void TestMusicProcedures::procedures_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("bgmEnabled");
    QTest::addColumn<QByteArray>("heard");
    QTest::addColumn<int>("result"); // mciResult afterwards: what the last command sent returned

    const int ok = API定義用::Ok;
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
        "open-missing", "play"} << -1 << QByteArray("not open") << int(API定義用::NotOpen);
    QTest::newRow("opened, not played") << QStringList{"open"} << -1 << QByteArray("stopped") << ok;
    QTest::newRow("music off (0): play does nothing")
        << QStringList{"open", "play"} << 0 << QByteArray("stopped") << ok;
    QTest::newRow("music off (1): play does nothing")
        << QStringList{"open", "play"} << 1 << QByteArray("stopped") << ok;
    QTest::newRow("play before any open")
        << QStringList{"play"} << -1 << QByteArray("not open") << int(API定義用::NotOpen);
    QTest::newRow("the open failure is kept")
        << QStringList{"open-missing"} << -1 << QByteArray("not open") << int(API定義用::FileMissing);
    QTest::newRow("close with nothing open")
        << QStringList{"close"} << -1 << QByteArray("not open") << int(API定義用::NotOpen);
}

void TestMusicProcedures::procedures()
{
    QFETCH(QStringList, steps);
    QFETCH(int, bgmEnabled);
    QFETCH(QByteArray, heard);
    QFETCH(int, result);

    QTemporaryDir dir;
    const QString odd = dir.filePath(QStringLiteral("my games/プレイヤー"));
    QVERIFY(QDir().mkpath(odd));
    const wav::Sound tone = wav::encode(wav::Encoding::Pcm16, 44100, 2, wav::tone(44100, 2));
    wav::write(dir.filePath(QStringLiteral("bgm.wav")), tone.file);
    wav::write(odd + QStringLiteral("/bgm.wav"), tone.file);

    API定義用::MixerDevice device;
    共用関数 bgm(device);
    bgm.bgmEnabled = int16_t(bgmEnabled);
    for (const QString& step : steps) {
        if (step == QLatin1String("open"))
            bgm.MidiOpen(dir.filePath(QStringLiteral("bgm.wav")));
        else if (step == QLatin1String("open-odd"))
            bgm.MidiOpen(odd + QStringLiteral("/bgm.wav"));
        else if (step == QLatin1String("open-missing"))
            bgm.MidiOpen(dir.filePath(QStringLiteral("none.wav")));
        else if (step == QLatin1String("play"))
            bgm.MidiPlay();
        else
            bgm.MidiClose();
    }
    QCOMPARE(bgm.mciResult, result);
    QCOMPARE(status(device), heard);
}

void TestMusicProcedures::tick_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("replies");
    QTest::addColumn<int>("bgmEnabled");
    QTest::addColumn<bool>("restarts");

    QTest::newRow("stopped") << QByteArray("stopped") << true << -1 << true;
    QTest::newRow("Stopped") << QByteArray("Stopped") << true << -1 << true;
    QTest::newRow("STOPPED") << QByteArray("STOPPED") << true << -1 << true;
    QTest::newRow("a longer reply that begins with it") << QByteArray("stopped and more") << true << -1 << true;
    QTest::newRow("playing") << QByteArray("playing") << true << -1 << false;
    QTest::newRow("shorter than 7 characters") << QByteArray("stoppe") << true << -1 << false;
    QTest::newRow("an empty reply") << QByteArray("") << true << -1 << false;
    QTest::newRow("no reply: the blanks stay") << QByteArray("stopped") << false << -1 << false;
    QTest::newRow("bgmEnabled 0") << QByteArray("stopped") << true << 0 << false;
    QTest::newRow("bgmEnabled 1") << QByteArray("stopped") << true << 1 << false;
}

void TestMusicProcedures::tick()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, replies);
    QFETCH(int, bgmEnabled);
    QFETCH(bool, restarts);

    GameFolder folder;
    Game game(folder.path());
    game.run.bgm.bgmEnabled = int16_t(bgmEnabled);
    game.sound.statusReply = reply;
    game.sound.writeReply = replies;
    game.run.BgmTim_Timer();

    Commands sent{"status MIDI mode"};
    if (restarts)
        sent << "seek MIDI to start"
             << "play MIDI from 0";
    QCOMPARE(game.sound.commands, sent);
}

void TestMusicProcedures::lifeOfTheMusic()
{
    GameFolder folder;
    folder.complete();
    Window game(folder.path());
    game.sound.statusReply = "playing";
    game.startUp();
    QVERIFY(game.fatal.reports.isEmpty());
    QCOMPARE(game.sound.commands.mid(0, 3),
        (Commands{"close MIDI notify", "open \"bgm.wav\" alias MIDI", "play MIDI notify"}));
    // The timer is on, and never polls: nothing is asked while the sound plays.
    QVERIFY(game.run().BgmTim.enabled);
    QCOMPARE(game.run().BgmTim.interval, 0);
    QVERIFY(!game.fom->BgmTim.isTicking());
    QTest::qWait(50);
    QCOMPARE(game.sound.commands.size(), 3);

    // Each time the sound stops by itself, the device's notice runs the timer's handler once,
    // which restarts the sound from its beginning.
    game.sound.statusReply = "stopped";
    for (int stop = 1; stop <= 3; ++stop) {
        game.sound.stopByItself();
        QTRY_COMPARE(game.sound.commands.size(), 3 + 3 * stop);
        QCOMPARE(game.sound.commands.mid(3 * stop),
            (Commands{"status MIDI mode", "seek MIDI to start", "play MIDI from 0"}));
    }
    // A notice while the sound plays again restarts nothing.
    game.sound.statusReply = "playing";
    game.sound.stopByItself();
    QTRY_COMPARE(game.sound.commands.size(), 13);
    QCOMPARE(game.sound.commands.last(), QByteArray("status MIDI mode"));
    // Once the game has stopped on a fatal failure, no notice runs the handler.
    game.run().dispatch([] { throw std::runtime_error("a failure"); });
    game.sound.stopByItself();
    QTest::qWait(20);
    QCOMPARE(game.sound.commands.size(), 13);

    game.run().Form_Unload();
    QCOMPARE(game.sound.commands.last(), QByteArray("close MIDI notify"));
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
            run.dispatch([&] { run.BgmTim_Timer(); });
        QCOMPARE(status(*real.audio), withMusic ? QByteArray("playing") : QByteArray("not open"));
        run.dispatch([&] { run.Form_Unload(); });
        QCOMPARE(status(*real.audio), QByteArray("not open"));
        QCOMPARE(fatal.reports, QStringList());
    }
    QCOMPARE(stderrText.release(), warning.isEmpty() ? QByteArray() : "olvenna: warning: " + warning);
}

QTEST_MAIN(TestMusicProcedures)
#include "test_music_procedures.moc"
