// The real sound device's command strings, on SDL's dummy audio driver: the six commands on
// the alias MIDI, the replies of the status query, what a bad file or no audio output does, a
// file that fails while it plays, the names it opens relative to its folder, the one warning
// line the game's device gives, and that it keeps its hands off the process's signals.
#include "StderrCapture.h"
#include "wavfiles.h"

#include "game/language.h"
#include "music/API定義用.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace olvenna;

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
    void failsWhilePlaying_data();
    void failsWhilePlaying();
    void opensRelativeToItsFolder();
    void warnings_data();
    void warnings();
    void leavesSignalsAlone();

private:
    QByteArray path(const QString& name) const { return QFile::encodeName(dir_.filePath(name)); }
    QByteArray expand(QByteArray command) const;
    int32_t send(MixerDevice& device, const QByteArray& command, char* reply = nullptr, uint32_t length = 0) const;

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
    // 64 KiB at 12 Hz: each sample would become thousands at the output's rate.
    wav::write(dir_.filePath(QStringLiteral("slow.wav")),
        wav::encode(wav::Encoding::Pcm8, 12, 1, std::vector<int16_t>(65536, 4000)).file);
    // Names that must never be opened in a way that can block, nor read.
    QVERIFY(mkfifo(QFile::encodeName(dir_.filePath(QStringLiteral("pipe.wav"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir_.filePath(QStringLiteral("zero.wav"))));
    QVERIFY(QFile::link(dir_.filePath(QStringLiteral("nowhere")), dir_.filePath(QStringLiteral("dangling.wav"))));
}

QByteArray TestMusicCommands::expand(QByteArray command) const
{
    command.replace("$WAV", path(QStringLiteral("tone.wav")));
    command.replace("$BLANKS", path(QStringLiteral("曲 の フォルダ/bgm 1.wav")));
    command.replace("$HUGE", path(QStringLiteral("huge.wav")));
    command.replace("$DIR", QFile::encodeName(dir_.path()));
    return command;
}

int32_t TestMusicCommands::send(MixerDevice& device, const QByteArray& command, char* reply, uint32_t length) const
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
    QTest::newRow("seek to start stops") << Script{
        {Open, Ok}, {"play MIDI notify", Ok}, {"seek MIDI to start", Ok}, status("stopped")};
    QTest::newRow("the timer's restart: seek, then play from 0") << Script{
        {Open, Ok}, {"play MIDI notify", Ok}, {"seek MIDI to start", Ok}, {"play MIDI from 0", Ok}, status("playing")};
    QTest::newRow("play from 0 while playing")
        << Script{{Open, Ok}, {"play MIDI notify", Ok}, {"play MIDI from 0", Ok}, status("playing")};
    QTest::newRow("play from 0 without play notify") << Script{{Open, Ok}, {"play MIDI from 0", Ok}, status("playing")};
    QTest::newRow("close stops and frees") << Script{{Open, Ok}, {"play MIDI notify", Ok}, {"close MIDI notify", Ok},
        statusFails(NotOpen), {"play MIDI notify", NotOpen}, {"close MIDI notify", NotOpen}};
    QTest::newRow("open as the music procedures do: close first")
        << Script{{"close MIDI notify", NotOpen}, {Open, Ok}, {"play MIDI notify", Ok}, status("playing")};
    QTest::newRow("a second open without a close keeps the first")
        << Script{{Open, Ok}, {"play MIDI notify", Ok}, {Open, AliasInUse}, status("playing")};
    QTest::newRow("open again after a close")
        << Script{{Open, Ok}, {"close MIDI notify", Ok}, {Open, Ok}, {"play MIDI notify", Ok}, status("playing")};
    QTest::newRow("nothing open") << Script{statusFails(NotOpen), {"play MIDI notify", NotOpen},
        {"seek MIDI to start", NotOpen}, {"play MIDI from 0", NotOpen}, {"close MIDI notify", NotOpen}};
    QTest::newRow("a path with blanks and non-ASCII characters")
        << Script{{"open \"$BLANKS\" alias MIDI", Ok}, {"play MIDI notify", Ok}, status("playing")};
    // Streamed: the header is read, the rest only as it plays.
    QTest::newRow("a sparse file of 3 GiB")
        << Script{{"open \"$HUGE\" alias MIDI", Ok}, {"play MIDI notify", Ok}, status("playing")};
    QTest::newRow("a missing file: every command fails") << Script{
        {"open \"$DIR/no such.wav\" alias MIDI", FileMissing}, {"play MIDI notify", NotOpen}, statusFails(NotOpen),
        {"seek MIDI to start", NotOpen}, {"play MIDI from 0", NotOpen}, {"close MIDI notify", NotOpen}};
}

void TestMusicCommands::commands()
{
    QFETCH(Script, script);
    MixerDevice device;
    for (const Step& step : script) {
        const QByteArray command = expand(step.command);
        QByteArray reply = Blanks;
        const bool query = command.startsWith("status");
        const int32_t result = query ? send(device, command, reply.data(), 15) : send(device, command);
        QVERIFY2(result == step.result,
            qPrintable(QStringLiteral("%1: %2, not %3 (%4)")
                           .arg(QString::fromUtf8(command))
                           .arg(result)
                           .arg(step.result)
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
            "status MIDI position", "seek MIDI to end", "play MIDI from 10", "pause MIDI", "stop MIDI", "close MIDI",
            "close OTHER notify", "status OTHER mode", "open \"$WAV\" alias OTHER", "open $WAV alias MIDI",
            "open \"$WAV\"", "open \"\" alias MIDI", "open \"$WAV\" alias MIDI ", "open \"$DIR/a\"b.wav\" alias MIDI"})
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
    QTest::newRow("a dangling symbolic link") << "dangling.wav" << int(FileMissing) << "No such file";
    QTest::newRow("a folder") << "folder.wav" << int(FileUnplayable) << "not a regular file";
    QTest::newRow("a named pipe: not opened, so no wait for a writer")
        << "pipe.wav" << int(FileUnplayable) << "not a regular file";
    QTest::newRow("a device") << "zero.wav" << int(FileUnplayable) << "not a regular file";
    QTest::newRow("12 Hz") << "slow.wav" << int(FileUnplayable) << "rate of 12 Hz is not one that plays";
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
        // The open reads the file; the output is opened on the device's own thread and the
        // play waits for neither. When the output fails, the sound stops and says so.
        MixerDevice device;
        QObject receiver;
        int stops = 0;
        device.notifyStops(&receiver, [&stops] { ++stops; });
        QCOMPARE(send(device, "close MIDI notify"), NotOpen);
        QCOMPARE(send(device, expand(Open)), Ok);
        QCOMPARE(send(device, "play MIDI notify"), Ok);
        QTRY_COMPARE_WITH_TIMEOUT(stops, 1, 20000);
        QByteArray reply = Blanks;
        QCOMPARE(send(device, "status MIDI mode", reply.data(), 15), Ok);
        QCOMPARE(QByteArray(reply.constData()), QByteArray("stopped"));
        // The music timer's restart fails at once, and nothing stops again.
        QCOMPARE(send(device, "seek MIDI to start"), Ok);
        QCOMPARE(send(device, "play MIDI from 0"), NoAudioDevice);
        QVERIFY2(device.lastError().starts_with("no audio output"), device.lastError().c_str());
        // The output is not tried again.
        qputenv("SDL_AUDIODRIVER", "dummy");
        QCOMPARE(send(device, "close MIDI notify"), Ok);
        QCOMPARE(send(device, expand(Open)), NoAudioDevice);
        QCOMPARE(send(device, "play MIDI notify"), NotOpen);
        QCOMPARE(send(device, "status MIDI mode", reply.data(), 15), NotOpen);
        QCoreApplication::processEvents();
        QCOMPARE(stops, 1);
    }
    QCOMPARE(stderrText.release(), QByteArray());
}

void TestMusicCommands::failsWhilePlaying_data()
{
    QTest::addColumn<qint64>("keep"); // bytes of the file left
    QTest::addColumn<QString>("fault");
    QTest::newRow("cut to its header") << qint64(44) << "cut short";
    QTest::newRow("cut in the middle") << qint64(44 + 44100 * 4) << "cut short";
}

void TestMusicCommands::failsWhilePlaying()
{
    QFETCH(qint64, keep);
    QFETCH(QString, fault);
    // Two seconds, cut while they play: the sound stops once, says why, and is not played
    // again until it is opened again. Nothing waits meanwhile.
    const QString file = dir_.filePath(QStringLiteral("cut while playing.wav"));
    wav::write(file, wav::encode(wav::Encoding::Pcm16, 44100, 2, wav::tone(44100, 2, 2.0)).file);
    StderrCapture stderrText;
    MixerDevice device(AT_FDCWD, MixerDevice::Warnings::OnStderr);
    QObject receiver;
    int stops = 0;
    device.notifyStops(&receiver, [&stops] { ++stops; });
    QCOMPARE(send(device, "open \"" + QFile::encodeName(file) + "\" alias MIDI"), Ok);
    QCOMPARE(send(device, "play MIDI notify"), Ok);
    QVERIFY(QFile::resize(file, keep));
    QTRY_COMPARE_WITH_TIMEOUT(stops, 1, 20000);
    QByteArray reply = Blanks;
    QCOMPARE(send(device, "status MIDI mode", reply.data(), 15), Ok);
    QCOMPARE(QByteArray(reply.constData()), QByteArray("stopped"));
    QCOMPARE(send(device, "seek MIDI to start"), Ok);
    QCOMPARE(send(device, "play MIDI from 0"), PlaybackFailed);
    const QString error = QString::fromStdString(device.lastError());
    QVERIFY2(error.startsWith(file + u':') && error.contains(fault), qPrintable(error));
    QTest::qWait(100);
    QCOMPARE(stops, 1);
    const QByteArray warned = stderrText.release();
    QVERIFY2(warned.startsWith("olvenna: warning: " + QFile::encodeName(file) + ": ") && warned.count('\n') == 1,
        warned.constData());
    // Opened again, it plays what is left of it.
    QCOMPARE(send(device, "close MIDI notify"), Ok);
    if (keep > 44) {
        QCOMPARE(send(device, "open \"" + QFile::encodeName(file) + "\" alias MIDI"), Ok);
        QCOMPARE(send(device, "play MIDI notify"), Ok);
    }
}

void TestMusicCommands::opensRelativeToItsFolder()
{
    // The folder's own path is never in a command: names are opened relative to it, and the
    // device keeps its own handle of the folder.
    const int folder = ::open(QFile::encodeName(dir_.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    MixerDevice device(folder);
    ::close(folder);
    QCOMPARE(send(device, "open \"tone.wav\" alias MIDI"), Ok);
    QCOMPARE(send(device, "play MIDI notify"), Ok);
    QByteArray reply = Blanks;
    QCOMPARE(send(device, "status MIDI mode", reply.data(), 15), Ok);
    QCOMPARE(QByteArray(reply.constData()), QByteArray("playing"));
    QCOMPARE(send(device, "close MIDI notify"), Ok);
    QCOMPARE(send(device, "open \"曲 の フォルダ/bgm 1.wav\" alias MIDI"), Ok);
    QCOMPARE(send(device, "close MIDI notify"), Ok);
    QCOMPARE(send(device, "open \"missing.wav\" alias MIDI"), FileMissing);
    QCOMPARE(QString::fromStdString(device.lastError()), QStringLiteral("missing.wav: No such file or directory"));
}

void TestMusicCommands::warnings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("warning");
    QTest::addColumn<QString>("japanese"); // the whole line under a Japanese locale
    QTest::newRow("missing: silent, as the game has always been") << "missing.wav" << QByteArray() << QString();
    QTest::newRow("a named pipe") << "pipe.wav" << QByteArray("pipe.wav: not a regular file; playing without music\n")
                                  << "olvenna: 警告: pipe.wav: 通常のファイルではありません。音楽なしで続けます\n";
    QTest::newRow("a folder") << "folder.wav" << QByteArray("folder.wav: not a regular file; playing without music\n")
                              << "olvenna: 警告: folder.wav: 通常のファイルではありません。音楽なしで続けます\n";
    QTest::newRow("text")
        << "text.wav"
        << QByteArray("text.wav: not a WAV file that can be played (Format not recognised.); playing without music\n")
        << "olvenna: 警告: text.wav: 再生できる WAV ファイルではありません（Format not "
           "recognised.）。音楽なしで続けます\n";
    QTest::newRow("no samples") << "nosamples.wav"
                                << QByteArray("nosamples.wav: it holds no sound; playing without music\n")
                                << "olvenna: 警告: nosamples.wav: 音が入っていません。音楽なしで続けます\n";
}

void TestMusicCommands::warnings()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, warning);
    QFETCH(QString, japanese);
    auto warned = [&] {
        const int folder = ::open(QFile::encodeName(dir_.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            qFatal("cannot open %s", qPrintable(dir_.path()));
        StderrCapture stderrText;
        {
            const auto device = openMixerDevice(folder);
            ::close(folder);
            if (device->mciSendString("open \"" + QFile::encodeName(name) + "\" alias MIDI", nullptr, 0, 0) == Ok
                || device->mciSendString("play MIDI notify", nullptr, 0, 0) == Ok)
                return QByteArray("it played");
        }
        return stderrText.release();
    };
    QCOMPARE(warned(), warning.isEmpty() ? QByteArray() : "olvenna: warning: " + warning);
    QVERIFY(installTranslation(QLocale(QLocale::Japanese, QLocale::Japan)));
    const QByteArray inJapanese = warned();
    installTranslation(QLocale::c());
    QCOMPARE(QString::fromUtf8(inJapanese), japanese);
}

void TestMusicCommands::leavesSignalsAlone()
{
    // SDL takes a signal only from its default disposition, so that is where they start.
    struct sigaction before[2]{};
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

QTEST_GUILESS_MAIN(TestMusicCommands)
#include "test_music_commands.moc"
