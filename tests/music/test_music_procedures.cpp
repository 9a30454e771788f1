// The music procedures and the music timer's tick, against a device that records what it is
// sent; and a game started on the real device, with and without its music file.
#include "StderrCapture.h"
#include "support/GameFolder.h"
#include "wavfiles.h"

#include "music/API定義用.h"

#include <QFile>
#include <QtTest>

using Commands = QList<QByteArray>;

namespace {
enum class Procedure { Open, Play, Close };
} // namespace
Q_DECLARE_METATYPE(Procedure)

class TestMusicProcedures : public QObject {
    Q_OBJECT

private slots:
    void procedures_data();
    void procedures();
    void tick_data();
    void tick();
    void lifeOfTheMusic();
    void gameOnTheRealDevice_data();
    void gameOnTheRealDevice();
};

void TestMusicProcedures::procedures_data()
{
    QTest::addColumn<Procedure>("procedure");
    QTest::addColumn<int>("bgmEnabled");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Commands>("sent");

    QTest::newRow("MidiOpen closes, then opens the path in quotes")
        << Procedure::Open << -1 << "/games/olvenna/bgm.wav"
        << Commands{"close MIDI notify", "open \"/games/olvenna/bgm.wav\" alias MIDI"};
    QTest::newRow("MidiOpen with blanks and non-ASCII characters")
        << Procedure::Open << -1 << "/home/プレイヤー/my games/bgm.wav"
        << Commands{"close MIDI notify",
                    "open \"" + QString("/home/プレイヤー/my games/bgm.wav").toUtf8() + "\" alias MIDI"};
    QTest::newRow("MidiOpen opens whatever bgmEnabled holds")
        << Procedure::Open << 0 << "/g/bgm.wav" << Commands{"close MIDI notify", "open \"/g/bgm.wav\" alias MIDI"};
    QTest::newRow("MidiPlay with bgmEnabled -1") << Procedure::Play << -1 << "" << Commands{"play MIDI notify"};
    QTest::newRow("MidiPlay with bgmEnabled 0") << Procedure::Play << 0 << "" << Commands{};
    QTest::newRow("MidiPlay with bgmEnabled 1") << Procedure::Play << 1 << "" << Commands{};
    QTest::newRow("MidiClose") << Procedure::Close << -1 << "" << Commands{"close MIDI notify"};
    QTest::newRow("MidiClose with bgmEnabled 0") << Procedure::Close << 0 << "" << Commands{"close MIDI notify"};
}

void TestMusicProcedures::procedures()
{
    QFETCH(Procedure, procedure);
    QFETCH(int, bgmEnabled);
    QFETCH(QString, path);
    QFETCH(Commands, sent);

    RecordingSound sound;
    sound.result = 263; // a failure, which nothing but mciResult keeps
    共用関数 bgm(sound);
    bgm.bgmEnabled = int16_t(bgmEnabled);
    switch (procedure) {
    case Procedure::Open:
        bgm.MidiOpen(path);
        break;
    case Procedure::Play:
        bgm.MidiPlay();
        break;
    case Procedure::Close:
        bgm.MidiClose();
        break;
    }
    QCOMPARE(sound.commands, sent);
    QCOMPARE(bgm.mciResult, sent.isEmpty() ? 0 : 263);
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
    QTest::newRow("a longer reply that begins with it")
        << QByteArray("stopped and more") << true << -1 << true;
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
    game.fom->bgm.bgmEnabled = int16_t(bgmEnabled);
    game.sound.statusReply = reply;
    game.sound.writeReply = replies;
    game.fom->BgmTim_Timer();

    Commands sent{"status MIDI mode"};
    if (restarts)
        sent << "seek MIDI to start" << "play MIDI from 0";
    QCOMPARE(game.sound.commands, sent);
}

void TestMusicProcedures::lifeOfTheMusic()
{
    GameFolder folder;
    folder.complete();
    Game game(folder.path());
    game.sound.statusReply = "playing";
    game.startUp();
    QVERIFY(game.fatal.reports.isEmpty());
    QCOMPARE(game.sound.commands.mid(0, 3),
             (Commands{"close MIDI notify",
                       "open \"bgm.wav\" alias MIDI",
                       "play MIDI notify"}));
    QCOMPARE(game.fom->BgmTim.interval(), 1);
    QVERIFY(game.fom->BgmTim.isTicking());

    // The timer asks while the event loop runs, and restarts a sound that has stopped.
    QTRY_VERIFY(game.sound.commands.count("status MIDI mode") >= 2);
    QVERIFY(!game.sound.commands.contains("seek MIDI to start"));
    game.sound.statusReply = "stopped";
    QTRY_VERIFY(game.sound.commands.contains("seek MIDI to start"));
    const auto seek = game.sound.commands.indexOf("seek MIDI to start");
    QCOMPARE(game.sound.commands.value(seek + 1), QByteArray("play MIDI from 0"));

    game.fom->Form_Unload();
    QCOMPARE(game.sound.commands.last(), QByteArray("close MIDI notify"));
}

void TestMusicProcedures::gameOnTheRealDevice_data()
{
    QTest::addColumn<bool>("withMusic");
    QTest::newRow("with bgm.wav: the music plays") << true;
    QTest::newRow("without bgm.wav: silent, nothing reported") << false;
}

void TestMusicProcedures::gameOnTheRealDevice()
{
    QFETCH(bool, withMusic);
    qputenv("SDL_AUDIODRIVER", "dummy");
    GameFolder folder;
    folder.complete();
    if (withMusic) {
        const wav::Sound tone = wav::encode(wav::Encoding::Pcm16, 44100, 2, wav::tone(44100, 2));
        wav::write(folder.path() + QStringLiteral("/bgm.wav"), tone.file);
    }

    StderrCapture stderrText;

    ScriptedRandom random;
    const GameDir dir = GameDir::open(QFile::encodeName(folder.path()));
    API定義用::MixerDevice device(dir.fd());
    QStringList reports;
    Seams seams;
    seams.programDir = &dir;
    seams.random = &random;
    seams.screen = Screen{1024, QRect(0, 0, 1024, 768)};
    seams.audio = &device;
    seams.fatal = [&reports](const QString& message) { reports << message; };
    {
        Fom fom(std::move(seams));
        fom.dispatch([&] { fom.Form_Load(); });
        fom.dispatch([&] { fom.Form_Activate(); });
        QTest::qWait(50); // the music timer ticks a few times
        QByteArray reply(16, ' ');
        const int32_t result = device.mciSendString("status MIDI mode", reply.data(), 15, 0);
        if (withMusic) {
            QCOMPARE(result, API定義用::Ok);
            QCOMPARE(QByteArray(reply.constData()), QByteArray("playing"));
        } else {
            QCOMPARE(result, API定義用::NotOpen);
        }
        fom.dispatch([&] { fom.Form_Unload(); });
        QVERIFY(device.mciSendString("status MIDI mode", reply.data(), 15, 0) != 0);
    }

    QCOMPARE(reports, QStringList());
    QCOMPARE(stderrText.release(), QByteArray());
}

QTEST_MAIN(TestMusicProcedures)
#include "test_music_procedures.moc"
