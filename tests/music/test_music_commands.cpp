// The real sound device's command strings, on SDL's dummy audio driver: the six commands on
// the alias MIDI, the replies of the status query, what a bad file or no audio output does,
// and that the device stays quiet and keeps its hands off the process's signals.
#include "StderrCapture.h"
#include "wavfiles.h"

#include "music/API定義用.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>

using namespace API定義用;

namespace {

// One command and what it must give back. For the status query, `reply` is what the
// 16-blank buffer must hold afterwards, up to its NUL; untouched, it keeps its blanks.
struct Step {
    QByteArray command;
    int32_t result;
    QByteArray reply = {};
};
using Script = QList<Step>;

const QByteArray Blanks(16, ' ');
const QByteArray Open = "open \"$WAV\" alias MIDI";

Step status(const char* reply) { return {"status MIDI mode", Ok, reply}; }
Step statusFails(int32_t result) { return {"status MIDI mode", result, Blanks}; }

} // namespace

Q_DECLARE_METATYPE(Step)

class TestMusicCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void commands_data();
    void commands();
    void unknownCommands_data();
    void unknownCommands();
    void badFiles_data();
    void badFiles();
    void statusReplyFitsItsBuffer_data();
    void statusReplyFitsItsBuffer();
    void noAudioOutput_data();
    void noAudioOutput();
    void leavesSignalsAlone();
    void oneDeviceHoldsTheOutput();

private:
    QByteArray path(const QString& name) const { return QFile::encodeName(dir_.filePath(name)); }
    QByteArray expand(QByteArray command) const;
    int32_t send(MixerDevice& device, const QByteArray& command, char* reply = nullptr,
                 uint32_t length = 0) const;

    QTemporaryDir dir_;
};

void TestMusicCommands::initTestCase()
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    QVERIFY(dir_.isValid());
    const wav::Sound tone = wav::encode(wav::Encoding::Pcm16, 22050, 1, wav::tone(22050, 1));
    wav::write(dir_.filePath(QStringLiteral("tone.wav")), tone.file);
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("曲 の フォルダ")));
    wav::write(dir_.filePath(QStringLiteral("曲 の フォルダ/bgm 1.wav")), tone.file);

    wav::write(dir_.filePath(QStringLiteral("text.wav")), "just some text, not a sound\n");
    wav::write(dir_.filePath(QStringLiteral("empty.wav")), {});
    wav::write(dir_.filePath(QStringLiteral("cut.wav")), tone.file.left(30));
    // A well-formed file whose data chunk is empty.
    QByteArray silent = tone.file.left(44);
    silent.replace(40, 4, QByteArray(4, '\0'));
    silent.replace(4, 4, QByteArray::fromHex("24000000"));
    wav::write(dir_.filePath(QStringLiteral("nosamples.wav")), silent);
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("folder.wav")));
    // Sparse: claims more than the device loads without taking the room.
    QFile huge(dir_.filePath(QStringLiteral("huge.wav")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.write(tone.file.left(44)) == 44);
    QVERIFY(huge.resize(qint64(3) << 30));
}

QByteArray TestMusicCommands::expand(QByteArray command) const
{
    command.replace("$WAV", path(QStringLiteral("tone.wav")));
    command.replace("$BLANKS", path(QStringLiteral("曲 の フォルダ/bgm 1.wav")));
    command.replace("$DIR", QFile::encodeName(dir_.path()));
    return command;
}

int32_t TestMusicCommands::send(MixerDevice& device, const QByteArray& command, char* reply,
                                uint32_t length) const
{
    return device.mciSendString(command.constData(), reply, length, 0);
}

void TestMusicCommands::commands_data()
{
    QTest::addColumn<Script>("script");

    QTest::newRow("an open sound is stopped") << Script{{Open, Ok}, status("stopped")};
    QTest::newRow("play notify plays") << Script{{Open, Ok}, {"play MIDI notify", Ok}, status("playing")};
    QTest::newRow("play notify again goes on playing")
        << Script{{Open, Ok}, {"play MIDI notify", Ok}, {"play MIDI notify", Ok}, status("playing")};
    QTest::newRow("seek to start stops")
        << Script{{Open, Ok}, {"play MIDI notify", Ok}, {"seek MIDI to start", Ok}, status("stopped")};
    QTest::newRow("the timer's restart: seek, then play from 0")
        << Script{{Open, Ok}, {"play MIDI notify", Ok}, {"seek MIDI to start", Ok},
                  {"play MIDI from 0", Ok}, status("playing")};
    QTest::newRow("play from 0 while playing") << Script{
        {Open, Ok}, {"play MIDI notify", Ok}, {"play MIDI from 0", Ok}, status("playing")};
    QTest::newRow("play from 0 without play notify")
        << Script{{Open, Ok}, {"play MIDI from 0", Ok}, status("playing")};
    QTest::newRow("close stops and frees")
        << Script{{Open, Ok}, {"play MIDI notify", Ok}, {"close MIDI notify", Ok}, statusFails(NotOpen),
                  {"play MIDI notify", NotOpen}, {"close MIDI notify", NotOpen}};
    QTest::newRow("open as the music procedures do: close first")
        << Script{{"close MIDI notify", NotOpen}, {Open, Ok}, {"play MIDI notify", Ok}, status("playing")};
    QTest::newRow("a second open without a close keeps the first")
        << Script{{Open, Ok}, {"play MIDI notify", Ok}, {Open, AliasInUse}, status("playing")};
    QTest::newRow("open again after a close")
        << Script{{Open, Ok}, {"close MIDI notify", Ok}, {Open, Ok}, {"play MIDI notify", Ok},
                  status("playing")};
    QTest::newRow("nothing open") << Script{statusFails(NotOpen), {"play MIDI notify", NotOpen},
                                            {"seek MIDI to start", NotOpen}, {"play MIDI from 0", NotOpen},
                                            {"close MIDI notify", NotOpen}};
    QTest::newRow("a path with blanks and non-ASCII characters")
        << Script{{"open \"$BLANKS\" alias MIDI", Ok}, {"play MIDI notify", Ok}, status("playing")};
    QTest::newRow("a missing file: every command fails")
        << Script{{"open \"$DIR/no such.wav\" alias MIDI", FileMissing}, {"play MIDI notify", NotOpen},
                  statusFails(NotOpen), {"seek MIDI to start", NotOpen}, {"play MIDI from 0", NotOpen},
                  {"close MIDI notify", NotOpen}};
}

void TestMusicCommands::commands()
{
    QFETCH(Script, script);
    MixerDevice device;
    for (const Step& step : script) {
        const QByteArray command = expand(step.command);
        QByteArray reply = Blanks;
        const bool query = command.startsWith("status");
        const int32_t result =
            query ? send(device, command, reply.data(), 15) : send(device, command);
        QVERIFY2(result == step.result,
                 qPrintable(QStringLiteral("%1: %2, not %3 (%4)")
                                .arg(QString::fromUtf8(command)).arg(result).arg(step.result)
                                .arg(QString::fromStdString(device.lastError()))));
        if (query)
            QCOMPARE(QByteArray(reply.constData()), step.reply.isEmpty() ? Blanks : step.reply);
    }
}

void TestMusicCommands::unknownCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    for (const char* command :
         {"", "play MIDI", "PLAY MIDI NOTIFY", "play midi notify", "status MIDI mode ", " status MIDI mode",
          "status MIDI position", "seek MIDI to end", "play MIDI from 10", "pause MIDI", "stop MIDI",
          "close MIDI", "close OTHER notify", "status OTHER mode", "open \"$WAV\" alias OTHER",
          "open $WAV alias MIDI", "open \"$WAV\"", "open \"\" alias MIDI", "open \"$WAV\" alias MIDI ",
          "open \"$DIR/a\"b.wav\" alias MIDI"})
        QTest::newRow(command) << QByteArray(command);
}

void TestMusicCommands::unknownCommands()
{
    QFETCH(QByteArray, command);
    MixerDevice device;
    QCOMPARE(send(device, expand(Open)), Ok);
    QCOMPARE(send(device, expand(command)), UnknownCommand);
    QVERIFY(device.lastError().find("unknown command") != std::string::npos);
    // Nothing changed: the sound is open and stopped.
    QByteArray reply = Blanks;
    QCOMPARE(send(device, "status MIDI mode", reply.data(), 15), Ok);
    QCOMPARE(QByteArray(reply.constData()), QByteArray("stopped"));
    QCOMPARE(device.mciSendString(nullptr, nullptr, 0, 0), UnknownCommand);
}

void TestMusicCommands::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing") << "missing.wav" << int(FileMissing) << "No such file";
    QTest::newRow("a text file") << "text.wav" << int(FileUnplayable) << "not a WAV file";
    QTest::newRow("an empty file") << "empty.wav" << int(FileUnplayable) << "not a WAV file";
    QTest::newRow("cut off in its header") << "cut.wav" << int(FileUnplayable) << "not a WAV file";
    QTest::newRow("no samples") << "nosamples.wav" << int(FileUnplayable) << "";
    QTest::newRow("a folder") << "folder.wav" << int(FileUnplayable) << "not a file";
    QTest::newRow("larger than 1 GiB") << "huge.wav" << int(FileUnplayable) << "larger than";
}

void TestMusicCommands::badFiles()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QString, fault);
    MixerDevice device;
    StderrCapture stderrText;
    QCOMPARE(send(device, "open \"" + path(name) + "\" alias MIDI"), result);
    const QString error = QString::fromStdString(device.lastError());
    QVERIFY2(error.startsWith(dir_.filePath(name) + u':') && error.contains(fault), qPrintable(error));
    QCOMPARE(send(device, "play MIDI notify"), NotOpen);
    QCOMPARE(stderrText.release(), QByteArray());
}

void TestMusicCommands::statusReplyFitsItsBuffer_data()
{
    QTest::addColumn<uint32_t>("length");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("buffer"); // all 16 bytes afterwards
    QTest::newRow("0: untouched") << 0u << int(ReplyDoesNotFit) << Blanks;
    QTest::newRow("1: the NUL alone") << 1u << int(ReplyDoesNotFit) << QByteArray("\0               ", 16);
    QTest::newRow("4") << 4u << int(ReplyDoesNotFit) << QByteArray("sto\0            ", 16);
    QTest::newRow("7: one short") << 7u << int(ReplyDoesNotFit) << QByteArray("stoppe\0         ", 16);
    QTest::newRow("8: just enough") << 8u << int(Ok) << QByteArray("stopped\0        ", 16);
    QTest::newRow("15, as the timer gives") << 15u << int(Ok) << QByteArray("stopped\0        ", 16);
}

void TestMusicCommands::statusReplyFitsItsBuffer()
{
    QFETCH(uint32_t, length);
    QFETCH(int, result);
    QFETCH(QByteArray, buffer);
    MixerDevice device;
    QCOMPARE(send(device, expand(Open)), Ok);
    QByteArray reply = Blanks;
    QCOMPARE(send(device, "status MIDI mode", reply.data(), length), result);
    QCOMPARE(reply, buffer);
    QCOMPARE(send(device, "status MIDI mode", nullptr, 15), ReplyDoesNotFit);
}

void TestMusicCommands::noAudioOutput_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<QByteArray>("alsaConfig");
    QTest::newRow("a driver SDL does not have") << QByteArray("no such driver") << QByteArray();
    // ALSA with no device configured: the library reports on stderr unless told not to.
    QTest::newRow("ALSA with no device") << QByteArray("alsa") << QByteArray("# no devices\n");
}

void TestMusicCommands::noAudioOutput()
{
    QFETCH(QByteArray, driver);
    QFETCH(QByteArray, alsaConfig);
    const QString config = dir_.filePath(QStringLiteral("alsa.conf"));
    wav::write(config, alsaConfig);
    qputenv("SDL_AUDIODRIVER", driver);
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config));
    const auto restore = qScopeGuard([] {
        qputenv("SDL_AUDIODRIVER", "dummy");
        qunsetenv("ALSA_CONFIG_PATH");
    });

    StderrCapture stderrText;
    {
        MixerDevice device;
        QCOMPARE(send(device, "close MIDI notify"), NotOpen);
        QCOMPARE(send(device, expand(Open)), NoAudioDevice);
        QVERIFY2(device.lastError().starts_with("no audio output"), device.lastError().c_str());
        QCOMPARE(send(device, "play MIDI notify"), NotOpen);
        QByteArray reply = Blanks;
        QCOMPARE(send(device, "status MIDI mode", reply.data(), 15), NotOpen);
        QCOMPARE(reply, Blanks);
        QCOMPARE(send(device, "seek MIDI to start"), NotOpen);
        QCOMPARE(send(device, "play MIDI from 0"), NotOpen);
        // The output is not tried again.
        qputenv("SDL_AUDIODRIVER", "dummy");
        QCOMPARE(send(device, expand(Open)), NoAudioDevice);
    }
    QCOMPARE(stderrText.release(), QByteArray());
}

void TestMusicCommands::leavesSignalsAlone()
{
    // SDL takes a signal only from its default disposition, so that is where they start.
    struct sigaction before[2] {};
    const int handled[2] = {SIGINT, SIGTERM};
    for (int i = 0; i < 2; ++i) {
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigaction(handled[i], &defaults, &before[i]);
    }
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < 2; ++i)
            sigaction(handled[i], &before[i], nullptr);
    });

    MixerDevice device;
    QCOMPARE(send(device, expand(Open)), Ok);
    QCOMPARE(send(device, "play MIDI notify"), Ok);
    for (const int signal : handled) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        QVERIFY2(now.sa_handler == SIG_DFL, strsignal(signal));
    }
}

void TestMusicCommands::oneDeviceHoldsTheOutput()
{
    auto first = std::make_unique<MixerDevice>();
    QCOMPARE(send(*first, expand(Open)), Ok);
    {
        MixerDevice second;
        QCOMPARE(send(second, expand(Open)), NoAudioDevice);
    }
    QCOMPARE(send(*first, "play MIDI notify"), Ok);
    first.reset();
    MixerDevice third;
    QCOMPARE(send(third, expand(Open)), Ok);
}

QTEST_GUILESS_MAIN(TestMusicCommands)
#include "test_music_commands.moc"
