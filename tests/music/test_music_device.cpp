// The real sound device, on SDL's dummy audio driver: its five operations and what each gives
// back, what a bad file or no audio output does, a file that fails while it plays, the names
// it opens relative to its folder, the one warning line the game's device gives, and that it
// keeps its hands off the process's signals.
#include "StderrCapture.h"
#include "wavfiles.h"

#include "game/language.h"
#include "music/MixerDevice.h"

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

using Result = SoundDevice::Result;
using Mode = SoundDevice::Mode;
using From = SoundDevice::From;

namespace {

enum class Op { Open, OpenBlanks, OpenHuge, OpenMissing, Play, PlayFromStart, Seek, Close, Status };

// One operation and what it must give back; a status that succeeds must tell `mode`.
struct Step {
    Op op;
    Result result;
    Mode mode = Mode::Stopped;
};
using Script = QList<Step>;

Step status(Mode mode) { return {Op::Status, SoundDevice::Ok, mode}; }
Step statusFails(Result result) { return {Op::Status, result}; }

// What lastError() must hold after an operation gave `result`: empty after a success.
QString errorFor(Result result)
{
    switch (result) {
    case SoundDevice::Ok:
        return {};
    case SoundDevice::NotOpen:
        return QStringLiteral("nothing is open");
    case SoundDevice::AliasInUse:
        return QStringLiteral("a sound is already open");
    case SoundDevice::FileMissing:
        return QStringLiteral(": No such file or directory");
    default:
        return QStringLiteral("?");
    }
}

// The mode after a status query, or "not open".
QByteArray modeOf(SoundDevice& device)
{
    Mode mode = Mode::Stopped;
    if (device.status(mode) == SoundDevice::NotOpen)
        return "not open";
    return mode == Mode::Playing ? "playing" : "stopped";
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

} // namespace

Q_DECLARE_METATYPE(Step)

class TestMusicDevice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void operations_data();
    void operations();
    void refusesANulInAName();
    void badFiles_data();
    void badFiles();
    void noAudioOutput_data();
    void noAudioOutput();
    void failsWhilePlaying_data();
    void failsWhilePlaying();
    void opensRelativeToItsFolder();
    void warnings_data();
    void warnings();
    void leavesSignalsAlone();

private:
    QByteArray path(const QString& name) const { return encoded(dir_.filePath(name)); }
    Result run(MixerDevice& device, const Step& step, Mode& mode) const;

    QTemporaryDir dir_;
};

void TestMusicDevice::initTestCase()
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
    QVERIFY(mkfifo(path(QStringLiteral("pipe.wav")).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir_.filePath(QStringLiteral("zero.wav"))));
    QVERIFY(QFile::link(dir_.filePath(QStringLiteral("nowhere")), dir_.filePath(QStringLiteral("dangling.wav"))));
}

Result TestMusicDevice::run(MixerDevice& device, const Step& step, Mode& mode) const
{
    switch (step.op) {
    case Op::Open:
        return device.open(path(QStringLiteral("tone.wav")).toStdString());
    case Op::OpenBlanks:
        return device.open(path(QStringLiteral("曲 の フォルダ/bgm 1.wav")).toStdString());
    case Op::OpenHuge:
        return device.open(path(QStringLiteral("huge.wav")).toStdString());
    case Op::OpenMissing:
        return device.open(path(QStringLiteral("no such.wav")).toStdString());
    case Op::Play:
        return device.play(From::Position);
    case Op::PlayFromStart:
        return device.play(From::Start);
    case Op::Seek:
        return device.seekToStart();
    case Op::Close:
        return device.close();
    case Op::Status:
        return device.status(mode);
    }
    return SoundDevice::UnknownCommand;
}

void TestMusicDevice::operations_data()
{
    QTest::addColumn<Script>("script");
    const Step open{Op::Open, SoundDevice::Ok};
    const Step play{Op::Play, SoundDevice::Ok};
    const Step close{Op::Close, SoundDevice::Ok};
    using enum SoundDevice::Result;

    QTest::newRow("an open sound is stopped") << Script{open, status(Mode::Stopped)};
    QTest::newRow("play plays") << Script{open, play, status(Mode::Playing)};
    QTest::newRow("play again goes on playing") << Script{open, play, play, status(Mode::Playing)};
    QTest::newRow("seek to start stops") << Script{open, play, {Op::Seek, Ok}, status(Mode::Stopped)};
    QTest::newRow("the timer's restart: seek, then play from the start")
        << Script{open, play, {Op::Seek, Ok}, {Op::PlayFromStart, Ok}, status(Mode::Playing)};
    QTest::newRow("play from the start while playing")
        << Script{open, play, {Op::PlayFromStart, Ok}, status(Mode::Playing)};
    QTest::newRow("play from the start without a play before")
        << Script{open, {Op::PlayFromStart, Ok}, status(Mode::Playing)};
    QTest::newRow("close stops and frees")
        << Script{open, play, close, statusFails(NotOpen), {Op::Play, NotOpen}, {Op::Close, NotOpen}};
    QTest::newRow("open as the music procedures do: close first")
        << Script{{Op::Close, NotOpen}, open, play, status(Mode::Playing)};
    QTest::newRow("a second open without a close keeps the first")
        << Script{open, play, {Op::Open, AliasInUse}, status(Mode::Playing)};
    QTest::newRow("open again after a close") << Script{open, close, open, play, status(Mode::Playing)};
    const Step again{Op::Open, AliasInUse};
    QTest::newRow("each success clears the last error") << Script{open, again, {Op::Seek, Ok}, again,
        {Op::PlayFromStart, Ok}, again, play, again, status(Mode::Playing), again, close};
    QTest::newRow("nothing open") << Script{statusFails(NotOpen), {Op::Play, NotOpen}, {Op::Seek, NotOpen},
        {Op::PlayFromStart, NotOpen}, {Op::Close, NotOpen}};
    QTest::newRow("a path with blanks and non-ASCII characters")
        << Script{{Op::OpenBlanks, Ok}, play, status(Mode::Playing)};
    // Streamed: the header is read, the rest only as it plays.
    QTest::newRow("a sparse file of 3 GiB") << Script{{Op::OpenHuge, Ok}, play, status(Mode::Playing)};
    QTest::newRow("a missing file: every operation fails")
        << Script{{Op::OpenMissing, FileMissing}, {Op::Play, NotOpen}, statusFails(NotOpen), {Op::Seek, NotOpen},
               {Op::PlayFromStart, NotOpen}, {Op::Close, NotOpen}};
}

void TestMusicDevice::operations()
{
    QFETCH(Script, script);
    MixerDevice device;
    int index = 0;
    for (const Step& step : script) {
        ++index;
        // A status that fails leaves the mode as it was, whichever that was: it is asked twice.
        const QList<Mode> befores
            = step.op == Op::Status ? QList<Mode>{Mode::Stopped, Mode::Playing} : QList<Mode>{Mode::Stopped};
        for (const Mode before : befores) {
            Mode mode = before;
            const Result result = run(device, step, mode);
            const QString error = QString::fromStdString(device.lastError());
            QVERIFY2(result == step.result,
                qPrintable(
                    QStringLiteral("step %1: %2, not %3 (%4)").arg(index).arg(result).arg(step.result).arg(error)));
            const QString expected = errorFor(step.result);
            QVERIFY2(expected.isEmpty() ? error.isEmpty() : error.contains(expected),
                qPrintable(QStringLiteral("step %1: \"%2\"").arg(index).arg(error)));
            if (step.op == Op::Status)
                QCOMPARE(mode, step.result == SoundDevice::Ok ? step.mode : before);
        }
    }
}

void TestMusicDevice::refusesANulInAName()
{
    // The file system would take the name only up to the NUL: another file, here one that plays.
    MixerDevice device;
    const QByteArray name = path(QStringLiteral("tone.wav")) + QByteArray("\0.txt", 5);
    QCOMPARE(device.open(std::string_view(name.constData(), size_t(name.size()))), SoundDevice::FileMissing);
    QCOMPARE(device.lastError(), std::string("a file name cannot hold a NUL byte"));
    QCOMPARE(modeOf(device), QByteArray("not open"));
}

void TestMusicDevice::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing") << "missing.wav" << int(SoundDevice::FileMissing) << "No such file";
    QTest::newRow("a text file") << "text.wav" << int(SoundDevice::FileUnplayable) << "not a WAV file";
    QTest::newRow("an empty file") << "empty.wav" << int(SoundDevice::FileUnplayable) << "not a WAV file";
    QTest::newRow("cut off in its header") << "cut.wav" << int(SoundDevice::FileUnplayable) << "not a WAV file";
    QTest::newRow("no samples") << "nosamples.wav" << int(SoundDevice::FileUnplayable) << "";
    QTest::newRow("a dangling symbolic link") << "dangling.wav" << int(SoundDevice::FileMissing) << "No such file";
    QTest::newRow("a folder") << "folder.wav" << int(SoundDevice::FileUnplayable) << "not a regular file";
    QTest::newRow("a named pipe: not opened, so no wait for a writer")
        << "pipe.wav" << int(SoundDevice::FileUnplayable) << "not a regular file";
    QTest::newRow("a device") << "zero.wav" << int(SoundDevice::FileUnplayable) << "not a regular file";
    QTest::newRow("12 Hz") << "slow.wav" << int(SoundDevice::FileUnplayable) << "rate of 12 Hz is not one that plays";
}

void TestMusicDevice::badFiles()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QString, fault);
    MixerDevice device;
    StderrCapture stderrText;
    QCOMPARE(device.open(path(name).toStdString()), result);
    const QString error = QString::fromStdString(device.lastError());
    QVERIFY2(error.startsWith(dir_.filePath(name) + u':') && error.contains(fault), qPrintable(error));
    QCOMPARE(device.play(From::Position), SoundDevice::NotOpen);
    QCOMPARE(stderrText.release(), QByteArray());
}

void TestMusicDevice::noAudioOutput_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<QByteArray>("alsaConfig");
    QTest::newRow("a driver SDL does not have") << QByteArray("no such driver") << QByteArray();
    // ALSA with no device configured: the library reports on stderr unless told not to.
    QTest::newRow("ALSA with no device") << QByteArray("alsa") << QByteArray("# no devices\n");
}

void TestMusicDevice::noAudioOutput()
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
        QCOMPARE(device.close(), SoundDevice::NotOpen);
        QCOMPARE(device.open(path(QStringLiteral("tone.wav")).toStdString()), SoundDevice::Ok);
        QCOMPARE(device.play(From::Position), SoundDevice::Ok);
        // The audio side's own thread: only it can tell when the output failed.
        QTRY_COMPARE_WITH_TIMEOUT(stops, 1, 20000);
        QCOMPARE(modeOf(device), QByteArray("stopped"));
        // The music timer's restart fails at once, and nothing stops again.
        QCOMPARE(device.seekToStart(), SoundDevice::Ok);
        QCOMPARE(device.play(From::Start), SoundDevice::NoAudioDevice);
        QVERIFY2(device.lastError().starts_with("no audio output"), device.lastError().c_str());
        // The output is not tried again.
        qputenv("SDL_AUDIODRIVER", "dummy");
        QCOMPARE(device.close(), SoundDevice::Ok);
        QCOMPARE(device.open(path(QStringLiteral("tone.wav")).toStdString()), SoundDevice::NoAudioDevice);
        QVERIFY2(device.lastError().starts_with("no audio output"), device.lastError().c_str());
        QCOMPARE(device.play(From::Position), SoundDevice::NotOpen);
        QCOMPARE(modeOf(device), QByteArray("not open"));
        QCoreApplication::processEvents();
        QCOMPARE(stops, 1);
    }
    QCOMPARE(stderrText.release(), QByteArray());
}

void TestMusicDevice::failsWhilePlaying_data()
{
    QTest::addColumn<qint64>("keep"); // bytes of the file left
    QTest::addColumn<QString>("fault");
    QTest::newRow("cut to its header") << qint64(44) << "cut short";
    QTest::newRow("cut in the middle") << qint64(44 + 44100 * 4) << "cut short";
}

void TestMusicDevice::failsWhilePlaying()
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
    QCOMPARE(device.open(encoded(file).toStdString()), SoundDevice::Ok);
    QCOMPARE(device.play(From::Position), SoundDevice::Ok);
    QVERIFY(QFile::resize(file, keep));
    // The audio side's own thread finds the fault as it reads on.
    QTRY_COMPARE_WITH_TIMEOUT(stops, 1, 20000);
    QCOMPARE(modeOf(device), QByteArray("stopped"));
    QCOMPARE(device.seekToStart(), SoundDevice::Ok);
    QCOMPARE(device.play(From::Start), SoundDevice::PlaybackFailed);
    const QString error = QString::fromStdString(device.lastError());
    QVERIFY2(error.startsWith(file + u':') && error.contains(fault), qPrintable(error));
    // A real thread on the other side: a second stop, were there one, would come within this.
    QTest::qWait(100);
    QCOMPARE(stops, 1);
    const QByteArray warned = stderrText.release();
    QVERIFY2(
        warned.startsWith("olvenna: warning: " + encoded(file) + ": ") && warned.count('\n') == 1, warned.constData());
    // Opened again, it plays what is left of it.
    QCOMPARE(device.close(), SoundDevice::Ok);
    if (keep > 44) {
        QCOMPARE(device.open(encoded(file).toStdString()), SoundDevice::Ok);
        QCOMPARE(device.play(From::Position), SoundDevice::Ok);
    }
}

void TestMusicDevice::opensRelativeToItsFolder()
{
    // The folder's own path is never in a name: names are opened relative to it, and the
    // device keeps its own handle of the folder.
    const int folder = ::open(encoded(dir_.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    MixerDevice device(folder);
    ::close(folder);
    QCOMPARE(device.open("tone.wav"), SoundDevice::Ok);
    QCOMPARE(device.play(From::Position), SoundDevice::Ok);
    QCOMPARE(modeOf(device), QByteArray("playing"));
    QCOMPARE(device.close(), SoundDevice::Ok);
    QCOMPARE(device.open(encoded(QStringLiteral("曲 の フォルダ/bgm 1.wav")).toStdString()), SoundDevice::Ok);
    QCOMPARE(device.close(), SoundDevice::Ok);
    QCOMPARE(device.open("missing.wav"), SoundDevice::FileMissing);
    QCOMPARE(QString::fromStdString(device.lastError()), QStringLiteral("missing.wav: No such file or directory"));
}

void TestMusicDevice::warnings_data()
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

void TestMusicDevice::warnings()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, warning);
    QFETCH(QString, japanese);
    auto warned = [&] {
        const int folder = ::open(encoded(dir_.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            qFatal("cannot open %s", qPrintable(dir_.path()));
        StderrCapture stderrText;
        {
            const auto device = openMixerDevice(folder);
            ::close(folder);
            if (device->open(encoded(name).toStdString()) == SoundDevice::Ok
                || device->play(From::Position) == SoundDevice::Ok)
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

void TestMusicDevice::leavesSignalsAlone()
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
    QCOMPARE(device.open(path(QStringLiteral("tone.wav")).toStdString()), SoundDevice::Ok);
    QCOMPARE(device.play(From::Position), SoundDevice::Ok);
    for (const int signal : handled) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        QVERIFY2(now.sa_handler == SIG_DFL, strsignal(signal));
    }
}

QTEST_GUILESS_MAIN(TestMusicDevice)
#include "test_music_device.moc"
