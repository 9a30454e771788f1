// The music's gain as SDL's disk audio driver records it: each step of the volume plays the
// file's own samples at that step's level, a mute plays silence and the loop goes on under
// it, so that the sound comes back in its place, and no change jumps: each is a short ramp.
#include "music/GainRamp.h"
#include "music/MixerDevice.h"
#include "music/MusicVolume.h"
#include "recorder.h"
#include "wavfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cmath>

using namespace olvenna;

namespace {

long recordedFrames(const QString& path) { return long(QFileInfo(path).size() / 4); }

// The frames of one pass of the audio callback.
constexpr long PassFrames = 2048;

// Waits until the recording holds `frames` frames, or fails after a while.
bool recordedAtLeast(const QString& path, long frames)
{
    QElapsedTimer clock;
    clock.start();
    while (recordedFrames(path) < frames) {
        if (clock.elapsed() > 30'000)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Runs of at least this many frames at one gain are the steps; a ramp is far shorter.
constexpr long PlateauFrames = 1000;
constexpr double GainTolerance = 3e-4; // a sample of at least 5000 is rounded to the unit

} // namespace

class MusicGainTest : public QObject {
    Q_OBJECT

private slots:
    void stepsAsRecorded()
    {
        QTemporaryDir dir;
        const int rate = 44100;
        // At the output's rate the recording holds the file's samples, times the gain: the tone
        // is never within 5000 of silence, so each frame tells the gain it was played at.
        const std::vector<int16_t> tone = wav::tone(rate, 2, 0.2);
        const QString file = dir.filePath(QStringLiteral("tone.wav"));
        wav::write(file, wav::encode(wav::Encoding::Pcm16, rate, 2, tone).file);
        const QString output = dir.filePath(QStringLiteral("output.raw"));
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));
        qputenv("SDL_DISKAUDIODELAY", "1");

        // Down a step at a time to half, muted and back, on down to silence, and at once to
        // the top: what a player's keys do.
        struct Change {
            int level;
            bool muted;
        };
        std::vector<Change> changes;
        for (int level = 90; level >= 50; level -= 10)
            changes.push_back({level, false});
        changes.push_back({50, true});
        changes.push_back({50, false});
        for (int level = 40; level >= 0; level -= 10)
            changes.push_back({level, false});
        changes.push_back({100, false});

        std::vector<double> expected{1.0};
        std::vector<std::pair<long, long>> asked; // frames recorded before and after each change
        long played = 0;
        {
            MixerDevice device;
            QCOMPARE(int(device.open(QFile::encodeName(file).toStdString())), int(SoundDevice::Ok));
            QCOMPARE(int(device.play(SoundDevice::From::Position)), int(SoundDevice::Ok));
            MusicVolume volume(device);
            // Some passes at the file's own level first, counted from the sound's start: the
            // output may open late.
            QElapsedTimer clock;
            clock.start();
            for (;;) {
                const std::vector<int16_t> sound = wav::readRecording(output);
                const auto first = std::find_if(sound.begin(), sound.end(), [](int16_t v) { return v != 0; });
                if (sound.end() - first >= 4 * PassFrames * 2)
                    break;
                QVERIFY2(clock.elapsed() < 30'000, "the sound did not play");
                QThread::msleep(2);
            }
            for (const Change& change : changes) {
                // What was played before the change, and what had been by the time it was
                // made: the pass under way then is the last at the old gain.
                asked.push_back({recordedFrames(output), 0});
                volume.set(change.level, change.muted);
                asked.back().second = recordedFrames(output);
                expected.push_back(volume.gain());
                // Two whole passes of the callback at the new gain, at the least.
                QVERIFY(recordedAtLeast(output, asked.back().second + 3 * PassFrames));
            }
            played = recordedFrames(output);
            device.close();
        }

        // Up to the close: the output plays silence after it.
        const std::vector<int16_t> recording = wav::readRecording(output);
        const long total = std::min(long(recording.size() / 2), played);
        const long length = long(tone.size() / 2);
        long start = 0;
        while (start < total && recording[size_t(start * 2)] == 0 && recording[size_t(start * 2 + 1)] == 0)
            ++start;
        QVERIFY(start < total);

        // The gain of every frame, against the file's own sample at that place in the loop.
        std::vector<double> gain(size_t(total - start));
        for (long t = start; t < total; ++t) {
            const long at = (t - start) % length;
            double sum = 0;
            for (int c = 0; c < 2; ++c)
                sum += double(recording[size_t(t * 2 + c)]) / double(tone[size_t(at * 2 + c)]);
            gain[size_t(t - start)] = sum / 2;
        }

        // No jump anywhere: from one frame to the next the gain moves by no more than a ramp
        // over the whole range allows.
        const double most = 1.0 / GainRamp::RampFrames + 2 * GainTolerance;
        for (size_t i = 1; i < gain.size(); ++i)
            QVERIFY2(std::abs(gain[i] - gain[i - 1]) <= most,
                qPrintable(QStringLiteral("the gain jumps from %1 to %2 at frame %3")
                               .arg(gain[i - 1])
                               .arg(gain[i])
                               .arg(long(i) + start)));

        // Each frame is at one of the levels played, or between two on a ramp.
        auto levelOf = [&](double value) {
            for (double level : expected)
                if (std::abs(value - level) <= GainTolerance)
                    return level;
            return -1.0;
        };
        std::vector<double> steps;
        for (size_t i = 0; i < gain.size();) {
            const double level = levelOf(gain[i]);
            size_t end = i + 1;
            while (end < gain.size() && levelOf(gain[end]) == level)
                ++end;
            if (level >= 0 && long(end - i) >= PlateauFrames && (steps.empty() || steps.back() != level))
                steps.push_back(level);
            i = end;
        }
        // Each change is heard from the next pass of the callback after the one under way when
        // it was made (46 ms of sound each), never before it, and takes one ramp.
        // (A ramp's first frames stand within the tolerance of where it starts: a few frames'
        // slack.)
        constexpr long Slack = 16;
        size_t at = 0;
        for (size_t k = 1; k < expected.size(); ++k) {
            while (at < gain.size() && std::abs(gain[at] - expected[k - 1]) <= GainTolerance)
                ++at;
            const long began = long(at) + start;
            const auto [before, after] = asked[k - 1];
            QVERIFY2(began >= before && began <= after + PassFrames + Slack,
                qPrintable(QStringLiteral("change %1, asked for between frames %2 and %3, began at %4")
                               .arg(k)
                               .arg(before)
                               .arg(after)
                               .arg(began)));
            at += size_t(GainRamp::RampFrames);
            QVERIFY2(at < gain.size() && std::abs(gain[at] - expected[k]) <= GainTolerance,
                qPrintable(QStringLiteral("change %1 had not reached %2 after a ramp").arg(k).arg(expected[k])));
        }
        QStringList found;
        for (double step : steps)
            found << QString::number(step, 'f', 4);
        // The level of each step, in the order played: a level off its step, or a loop that
        // had moved under the mute (no frame would match the file's there), finds none.
        QVERIFY2(steps == expected, qPrintable(QStringLiteral("steps at %1").arg(found.join(u' '))));
    }
};

QTEST_GUILESS_MAIN(MusicGainTest)
#include "test_music_gain.moc"
