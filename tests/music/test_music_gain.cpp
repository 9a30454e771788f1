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
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cmath>

using namespace olvenna;

namespace {

// Waits until the recording holds `frames` frames, or fails after a while.
bool recordedAtLeast(const QString& path, long frames)
{
    QElapsedTimer clock;
    clock.start();
    while (long(wav::readRecording(path).size() / 2) < frames) {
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
        {
            MixerDevice device;
            QCOMPARE(int(device.open(QFile::encodeName(file).toStdString())), int(SoundDevice::Ok));
            QCOMPARE(int(device.play(SoundDevice::From::Position)), int(SoundDevice::Ok));
            MusicVolume volume(device);
            long frames = 8192;
            QVERIFY(recordedAtLeast(output, frames));
            for (const Change& change : changes) {
                volume.set(change.level, change.muted);
                expected.push_back(volume.gain());
                // Two whole passes of the callback at the new gain, at the least.
                frames = long(wav::readRecording(output).size() / 2) + 3 * 2048;
                QVERIFY(recordedAtLeast(output, frames));
            }
            device.close();
        }

        const std::vector<int16_t> recording = wav::readRecording(output);
        const long total = long(recording.size() / 2);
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

        // The steps, in order, each at its level; a loop that had moved under the mute would
        // make no step after it.
        std::vector<double> steps;
        for (size_t i = 0; i < gain.size();) {
            size_t end = i;
            while (end < gain.size() && std::abs(gain[end] - gain[i]) <= GainTolerance)
                ++end;
            if (long(end - i) >= PlateauFrames && (steps.empty() || std::abs(steps.back() - gain[i]) > GainTolerance))
                steps.push_back(gain[i]);
            i = end;
        }
        QCOMPARE(steps.size(), expected.size());
        for (size_t i = 0; i < steps.size(); ++i)
            QVERIFY2(std::abs(steps[i] - expected[i]) <= GainTolerance,
                qPrintable(QStringLiteral("step %1 plays at %2, not %3").arg(i).arg(steps[i]).arg(expected[i])));
    }
};

QTEST_GUILESS_MAIN(MusicGainTest)
#include "test_music_gain.moc"
