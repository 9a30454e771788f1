// Figures for the music: the longest silence inserted at a loop point, as SDL's disk audio
// driver records the sound device looping short tones in every encoding; and the CPU time the
// game takes over an idle scene while its music plays, as a share of one core. The start-up
// and the memory with long music files are in game_bench.
//
//   music_bench [seconds]     the idle scene is timed over 5 windows of `seconds` (8 unless given),
//                             and over 3 with each sound shorter than the audio's buffer and
//                             with a long one of its encoding and rate
#include "recorder.h"
#include "support/GameFolder.h"
#include "wavfiles.h"

#include "screen/Fom.h"
#include "screen/RealSeams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace olvenna;

namespace {

// Forwards to the real device, counting the status queries the music timer makes.
class CountingDevice final : public SoundDevice {
public:
    explicit CountingDevice(SoundDevice& device) : device_(device) {}
    Result open(std::string_view name) override { return device_.open(name); }
    Result play(From from) override { return device_.play(from); }
    Result seekToStart() override { return device_.seekToStart(); }
    Result close() override { return device_.close(); }
    Result status(Mode& mode) override
    {
        ++queries;
        return device_.status(mode);
    }
    void notifyStops(QObject* receiver, std::function<void()> notice) override
    {
        device_.notifyStops(receiver, std::move(notice));
    }
    long queries = 0;

private:
    SoundDevice& device_;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    // Every encoding, at the output's rate and through resampling.
    const Case cases[] = {
        {"16-bit PCM, stereo, 44100 Hz", wav::Encoding::Pcm16, 44100, 2},
        {"8-bit PCM, mono, 11025 Hz", wav::Encoding::Pcm8, 11025, 1},
        {"16-bit PCM, mono, 8000 Hz", wav::Encoding::Pcm16, 8000, 1},
        {"24-bit PCM, stereo, 48000 Hz", wav::Encoding::Pcm24, 48000, 2},
        {"32-bit float, stereo, 96000 Hz", wav::Encoding::Float32, 96000, 2},
        {"u-law, mono, 8000 Hz", wav::Encoding::MuLaw, 8000, 1},
        {"A-law, stereo, 22050 Hz", wav::Encoding::ALaw, 22050, 2},
        {"IMA ADPCM, stereo, 44100 Hz", wav::Encoding::ImaAdpcm, 44100, 2},
        {"IMA ADPCM, mono, 32000 Hz", wav::Encoding::ImaAdpcm, 32000, 1},
        {"MS ADPCM, mono, 22050 Hz", wav::Encoding::MsAdpcm, 22050, 1},
        {"MS ADPCM, stereo, 44100 Hz", wav::Encoding::MsAdpcm, 44100, 2},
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
        const std::vector<int16_t> expected
            = wav::stereo(c.rate == 44100 ? sound.decoded : wav::tone(44100, c.channels), c.channels);
        const long length = long(expected.size() / 2);
        const wav::Recording recording
            = wav::record(file, dir.filePath(QStringLiteral("output.raw")), (Loops + 1) * length);
        if (!recording.fault.isEmpty()) {
            std::printf("  %-30s %s\n", c.name, qPrintable(recording.fault));
            faulty = true;
            continue;
        }
        const wav::LoopReport report = wav::findLoops(recording.samples, expected, Loops);
        std::printf("  %-30s %d of %d loops whole, longest inserted silence %d samples%s%s\n", c.name, report.loops,
            Loops, report.longestGap, report.fault.isEmpty() ? "" : "; ", qPrintable(report.fault));
        faulty = faulty || !report.fault.isEmpty();
        longest = std::max(longest, report.longestGap);
    }
    return faulty ? -1 : longest;
}

// The game's window on the real device over the opening scene once its text has stopped,
// with `music` as its bgm.wav, timed over `windows` windows of `seconds` each. Returns the
// median share of one core, in per cent.
double idleScene(const char* what, const wav::Sound& music, int seconds, int windows, const QByteArray& driver)
{
    qputenv("SDL_AUDIODRIVER", driver);
    GameFolder folder;
    folder.complete(1);
    wav::write(folder.path() + QStringLiteral("/bgm.wav"), music.file);

    // The program's seams, the device counted, and a fatal report printed beside the figures.
    const GameDir dir = GameDir::open(QFile::encodeName(folder.path()));
    RealSeams real(dir);
    CountingDevice device(*real.audio);
    const Seams seams = real.seams();
    Fom fom(Seams{RunSeams{seams.run.folder, seams.run.random, device}, seams.screen,
        [](const QString& message) { std::printf("fatal: %s\n", qPrintable(message)); }});
    fom.start();

    // Until the opening scene's one line has been shown and the text timer stopped.
    QElapsedTimer settle;
    settle.start();
    while ((fom.run().text().LblTim().enabled || settle.elapsed() < 500) && settle.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    SoundDevice::Mode mode = SoundDevice::Mode::Stopped;
    const bool playing = real.audio->status(mode) == SoundDevice::Ok && mode == SoundDevice::Mode::Playing;
    std::vector<double> shares;
    long queries = 0;
    double elapsedTotal = 0;
    for (int w = 0; w < windows; ++w) {
        const long queriesBefore = device.queries;
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        shares.push_back(100 * (cpuSeconds() - cpuBefore) / elapsed);
        queries += device.queries - queriesBefore;
        elapsedTotal += elapsed;
    }
    std::vector<double> sorted = shares;
    std::sort(sorted.begin(), sorted.end());

    std::printf("Idle scene with %s %s, %d windows of %d s, SDL audio driver %s:\n", what,
        playing ? "playing" : "NOT playing", windows, seconds, driver.constData());
    std::printf("  CPU time: median %.2f %% of one core, lowest %.2f %%, highest %.2f %%\n", sorted[sorted.size() / 2],
        sorted.front(), sorted.back());
    std::printf("  status queries by the music timer: %ld, %.1f a second\n", queries, queries / elapsedTotal);
    fom.run().Form_Unload();
    return sorted[sorted.size() / 2];
}

// The tone in stereo, `seconds` long; the compressed encodings pad their last block and say in
// their fact chunk where the sound ends.
wav::Sound sound(wav::Encoding encoding, int rate, double seconds)
{
    return wav::encode(encoding, rate, 2, wav::tone(rate, 2, seconds));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray driver
        = qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER") ? QByteArray("dummy") : qgetenv("SDL_AUDIODRIVER");
    QApplication app(argc, argv);
    int seconds = 8;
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
    const double normal
        = idleScene("2 s of 16-bit PCM, stereo, 44100 Hz", sound(wav::Encoding::Pcm16, 44100, 2.0), seconds, 5, driver);
    std::printf("  (target at most 0.4 %%: %.2f %%)\n\n", normal);

    // A sound of one frame loops thousands of times a second: it must cost no more than twice
    // what a sound of the same encoding and rate costs that loops every 2 s.
    struct Short {
        const char* name;
        wav::Encoding encoding;
        int rate;
    };
    const Short shorts[] = {
        {"Microsoft ADPCM, stereo, 96000 Hz", wav::Encoding::MsAdpcm, 96000},
        {"IMA ADPCM, stereo, 384000 Hz", wav::Encoding::ImaAdpcm, 384000},
    };
    std::vector<QByteArray> lines;
    for (const Short& c : shorts) {
        const QByteArray longer = QByteArray("2 s of ") + c.name;
        const QByteArray once = QByteArray("1 frame of ") + c.name;
        const double longShare = idleScene(longer.constData(), sound(c.encoding, c.rate, 2.0), seconds, 3, driver);
        const double shortShare
            = idleScene(once.constData(), sound(c.encoding, c.rate, 1.0 / c.rate), seconds, 3, driver);
        char line[256];
        std::snprintf(line, sizeof line, "  %-36s 1 frame %.2f %%, 2 s %.2f %%: %.2f times (target at most 2)", c.name,
            shortShare, longShare, shortShare / std::max(longShare, 0.01));
        lines.emplace_back(line);
        std::printf("\n");
    }
    std::printf("CPU time of a sound of one frame against one of 2 s, medians of 3 windows of %d s:\n", seconds);
    for (const QByteArray& line : lines)
        std::printf("%s\n", line.constData());
    return 0;
}
