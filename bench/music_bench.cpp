// Figures for the music: the longest silence inserted at a loop point, as SDL's disk audio
// driver records the sound device looping short tones; and the CPU time the game takes over
// an idle scene while its music plays, as a share of one core.
//
//   music_bench [seconds]     the idle scene is timed over `seconds` (10 unless given)
#include "recorder.h"
#include "support/GameFolder.h"
#include "wavfiles.h"

#include "battle/Random.h"
#include "music/API定義用.h"
#include "screen/Fom.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Forwards to the real device, counting the status queries the music timer makes.
class CountingDevice final : public API定義用::SoundDevice {
public:
    explicit CountingDevice(API定義用::SoundDevice& device) : device_(device) {}
    int32_t mciSendString(const char* command, char* reply, uint32_t length, intptr_t callback) override
    {
        if (QByteArrayView(command) == "status MIDI mode")
            ++queries;
        return device_.mciSendString(command, reply, length, callback);
    }
    long queries = 0;

private:
    API定義用::SoundDevice& device_;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Loops of several encodings and rates: returns the longest gap found, or -1 on a fault.
int loopSeams(const QTemporaryDir& dir)
{
    struct Case {
        const char* name;
        wav::Encoding encoding;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"16-bit PCM, stereo, 44100 Hz", wav::Encoding::Pcm16, 44100, 2},
        {"IMA ADPCM, stereo, 44100 Hz", wav::Encoding::ImaAdpcm, 44100, 2},
        {"MS ADPCM, mono, 22050 Hz", wav::Encoding::MsAdpcm, 22050, 1},
        {"24-bit PCM, stereo, 48000 Hz", wav::Encoding::Pcm24, 48000, 2},
    };
    constexpr int Loops = 8;
    std::printf("Loop points, as the disk driver records %d loops of a 0.2 s tone:\n", Loops);
    int longest = 0;
    bool faulty = false;
    for (const Case& c : cases) {
        const wav::Sound sound = wav::encode(c.encoding, c.rate, c.channels, wav::tone(c.rate, c.channels));
        const QString file = dir.filePath(QStringLiteral("tone.wav"));
        wav::write(file, sound.file);
        // Only the loop's length matters here: each loop is compared with the first.
        const std::vector<int16_t> expected =
            wav::stereo(c.rate == 44100 ? sound.decoded : wav::tone(44100, c.channels), c.channels);
        const long length = long(expected.size() / 2);
        const wav::Recording recording =
            wav::record(file, dir.filePath(QStringLiteral("output.raw")), (Loops + 1) * length);
        if (!recording.fault.isEmpty()) {
            std::printf("  %-30s %s\n", c.name, qPrintable(recording.fault));
            faulty = true;
            continue;
        }
        const wav::LoopReport report = wav::findLoops(recording.samples, expected, Loops);
        std::printf("  %-30s %d of %d loops whole, longest inserted silence %d samples%s%s\n", c.name,
                    report.loops, Loops, report.longestGap, report.fault.isEmpty() ? "" : "; ",
                    qPrintable(report.fault));
        faulty = faulty || !report.fault.isEmpty();
        longest = std::max(longest, report.longestGap);
    }
    return faulty ? -1 : longest;
}

// The game's window on the real device over the opening scene once its text has stopped.
void idleScene(int seconds, const QByteArray& driver)
{
    qputenv("SDL_AUDIODRIVER", driver);
    GameFolder folder;
    folder.complete(1);
    const wav::Sound music = wav::encode(wav::Encoding::Pcm16, 44100, 2, wav::tone(44100, 2, 2.0));
    wav::write(folder.path() + QStringLiteral("/bgm.wav"), music.file);

    ClockRandom random;
    const GameDir dir = GameDir::open(QFile::encodeName(folder.path()));
    API定義用::MixerDevice mixer(dir.fd());
    CountingDevice device(mixer);
    Seams seams;
    seams.programDir = &dir;
    seams.random = &random;
    seams.screen = Screen{1280, QRect(0, 0, 1280, 1024)};
    seams.audio = &device;
    seams.fatal = [](const QString& message) { std::printf("fatal: %s\n", qPrintable(message)); };
    Fom fom(std::move(seams));
    fom.start();

    // Until the opening scene's one line has been shown and the text timer stopped.
    QElapsedTimer settle;
    settle.start();
    while ((fom.LblTim.isEnabled() || settle.elapsed() < 500) && settle.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QByteArray reply(16, ' ');
    mixer.mciSendString("status MIDI mode", reply.data(), 15, 0);
    const long queriesBefore = device.queries;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const long queries = device.queries - queriesBefore;

    std::printf("Idle scene with the music %s, %.1f s, SDL audio driver %s:\n",
                QByteArray(reply.constData()) == "playing" ? "playing" : "NOT playing", elapsed,
                driver.constData());
    std::printf("  CPU time %.3f s: %.2f %% of one core (target under 1 %%)\n", cpu, 100 * cpu / elapsed);
    std::printf("  status queries by the music timer: %ld, %.1f a second\n", queries, queries / elapsed);
    fom.Form_Unload();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray driver =
        qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER") ? QByteArray("dummy") : qgetenv("SDL_AUDIODRIVER");
    QApplication app(argc, argv);
    int seconds = 10;
    if (argc > 1 && (seconds = std::atoi(argv[1])) <= 0) {
        std::fprintf(stderr, "usage: music_bench [seconds]\n");
        return 2;
    }

    QTemporaryDir dir;
    const int longest = loopSeams(dir);
    if (longest < 0)
        std::printf("Longest inserted silence at a loop point: not measured, the loops were not all found\n");
    else
        std::printf("Longest inserted silence at a loop point: %d samples (target 0)\n", longest);
    std::printf("\n");
    idleScene(seconds, driver);
    return 0;
}
