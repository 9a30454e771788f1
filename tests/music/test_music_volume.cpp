// The music's volume as the keys step it: the levels, each about 3 dB below the one above,
// from the file's own down to silence and never above it; the mute that keeps the level; the
// ramp the audio side reaches a new gain in, frame by frame, without a jump; and the icon the
// desktop's mixer shows beside the stream.
#include "music/GainRamp.h"
#include "music/MixerDevice.h"
#include "music/MusicVolume.h"
#include "support/fakes.h"

#include <QtTest>
#include <cmath>
#include <vector>

using namespace olvenna;

namespace {

double decibels(double gain) { return 20 * std::log10(gain); }

} // namespace

class MusicVolumeTest : public QObject {
    Q_OBJECT

private slots:
    // Each step is as far from the next as the ear tells apart, the top one the file's own
    // level and the bottom one silence.
    void levelsAreThreeDecibelsApart()
    {
        QCOMPARE(MusicVolume::gainAt(MusicVolume::Full), 1.0);
        QCOMPARE(MusicVolume::gainAt(0), 0.0);
        QCOMPARE(MusicVolume::gainAt(MusicVolume::Full + 50), 1.0);
        for (int level = MusicVolume::Step; level < MusicVolume::Full; level += MusicVolume::Step) {
            const double step
                = decibels(MusicVolume::gainAt(level + MusicVolume::Step)) - decibels(MusicVolume::gainAt(level));
            QVERIFY2(std::abs(step - MusicVolume::DecibelsPerStep) < 1e-9, qPrintable(QString::number(level)));
        }
    }

    void keys_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("key"); // lower, raise, mute
        QTest::addColumn<int>("levelAfter");
        QTest::addColumn<bool>("mutedAfter");
        QTest::addColumn<bool>("changed");
        QTest::newRow("down from the top") << 100 << false << "lower" << 90 << false << true;
        QTest::newRow("up at the top") << 100 << false << "raise" << 100 << false << false;
        QTest::newRow("down at silence") << 0 << false << "lower" << 0 << false << false;
        QTest::newRow("up from silence") << 0 << false << "raise" << 10 << false << true;
        // A level from the command line goes to the step on either side.
        QTest::newRow("down from between steps") << 55 << false << "lower" << 50 << false << true;
        QTest::newRow("up from between steps") << 55 << false << "raise" << 60 << false << true;
        QTest::newRow("down from just above silence") << 5 << false << "lower" << 0 << false << true;
        QTest::newRow("up from just below the top") << 95 << false << "raise" << 100 << false << true;
        // A volume key unmutes, as the desktop's do; M keeps the level.
        QTest::newRow("up while muted") << 50 << true << "raise" << 60 << false << true;
        QTest::newRow("down while muted") << 50 << true << "lower" << 40 << false << true;
        QTest::newRow("up while muted at the top") << 100 << true << "raise" << 100 << false << true;
        QTest::newRow("mute") << 70 << false << "mute" << 70 << true << true;
        QTest::newRow("unmute") << 70 << true << "mute" << 70 << false << true;
    }
    void keys()
    {
        QFETCH(int, level);
        QFETCH(bool, muted);
        QFETCH(QString, key);
        QFETCH(int, levelAfter);
        QFETCH(bool, mutedAfter);
        QFETCH(bool, changed);

        RecordingSound device;
        MusicVolume volume(device);
        volume.set(level, muted);
        device.gains.clear();
        const bool moved = key == QLatin1String("lower") ? volume.lower()
            : key == QLatin1String("raise")              ? volume.raise()
                                                         : volume.toggleMute();
        QCOMPARE(moved, changed);
        QCOMPARE(volume.level(), levelAfter);
        QCOMPARE(volume.muted(), mutedAfter);
        // The device hears each change once, and nothing when nothing changed.
        const double gain = mutedAfter ? 0.0 : MusicVolume::gainAt(levelAfter);
        QCOMPARE(device.gains, changed ? QList<double>{gain} : QList<double>{});
        QCOMPARE(volume.gain(), gain);
        QCOMPARE(volume.note(), mutedAfter ? QStringLiteral("音量 消音") : QStringLiteral("音量 %1%").arg(levelAfter));
    }

    // From the command line or the settings: clamped, and the first start's level asks the
    // device for nothing, so that the design's run is untouched.
    void set()
    {
        RecordingSound device;
        MusicVolume volume(device);
        QVERIFY(!volume.set(MusicVolume::Full, false));
        QVERIFY(device.gains.isEmpty());
        QVERIFY(volume.set(250, false) == false && volume.level() == MusicVolume::Full);
        QVERIFY(volume.set(-3, false));
        QCOMPARE(volume.level(), 0);
        QCOMPARE(device.gains, QList<double>{0.0});
    }

    void ramp_data()
    {
        QTest::addColumn<float>("from");
        QTest::addColumn<float>("to");
        QTest::newRow("one step down") << 1.0f << float(MusicVolume::gainAt(90));
        QTest::newRow("one step up to the top") << float(MusicVolume::gainAt(90)) << 1.0f;
        QTest::newRow("mute") << float(MusicVolume::gainAt(50)) << 0.0f;
        QTest::newRow("unmute from silence") << 0.0f << 1.0f;
    }
    // A new gain is reached in RampFrames frames, each frame a little nearer, never past it:
    // no frame jumps, and once there it stays.
    void ramp()
    {
        QFETCH(float, from);
        QFETCH(float, to);
        GainRamp ramp;
        ramp.jumpTo(from);
        ramp.setTarget(to);
        const int64_t frames = GainRamp::RampFrames + 100;
        std::vector<float> samples(size_t(frames * 2), 1.0f);
        // In pieces of odd lengths, as the callback's passes cut it.
        for (int64_t done = 0; done < frames;) {
            const int64_t now = std::min<int64_t>(97, frames - done);
            ramp.apply(samples.data() + done * 2, now, 2);
            done += now;
        }
        const float most = std::abs(to - from) / float(GainRamp::RampFrames) * 1.001f + 1e-7f;
        float before = from;
        for (int64_t i = 0; i < frames; ++i) {
            const float gain = samples[size_t(i * 2)];
            QCOMPARE(samples[size_t(i * 2 + 1)], gain);
            QVERIFY2(std::abs(gain - before) <= most,
                qPrintable(QStringLiteral("frame %1 jumps from %2 to %3").arg(i).arg(before).arg(gain)));
            QVERIFY2(std::min(from, to) <= gain && gain <= std::max(from, to), qPrintable(QString::number(i)));
            if (i >= GainRamp::RampFrames - 1)
                QCOMPARE(gain, to);
            before = gain;
        }
        QVERIFY(!ramp.ramping());
    }

    // A change in the middle of a ramp goes on from where the gain stands.
    void rampTurnsWhereItStands()
    {
        GainRamp ramp;
        ramp.setTarget(0);
        std::vector<float> samples(size_t(GainRamp::RampFrames), 1.0f);
        ramp.apply(samples.data(), GainRamp::RampFrames / 2, 1);
        const float halfway = ramp.gain();
        QVERIFY(halfway > 0.4f && halfway < 0.6f);
        ramp.setTarget(1);
        ramp.apply(samples.data() + GainRamp::RampFrames / 2, 1, 1);
        QVERIFY(std::abs(samples[size_t(GainRamp::RampFrames / 2)] - halfway) < 2.0f / GainRamp::RampFrames);
    }

    // At the file's own level the samples are the file's, bit for bit: the loop's tests hold.
    void fullLevelLeavesTheSamples()
    {
        GainRamp ramp;
        std::vector<float> samples{0.1f, -0.3f, 0.7f, -1.0f, 0.123456789f, 1e-9f};
        const std::vector<float> before = samples;
        ramp.apply(samples.data(), 3, 2);
        QVERIFY(samples == before);
        // A sound that starts takes its level at once, with nothing to ramp from.
        ramp.jumpTo(0.5f);
        QVERIFY(!ramp.ramping());
        ramp.apply(samples.data(), 3, 2);
        QCOMPARE(samples[2], before[2] * 0.5f);
    }

    // The desktop's mixer finds the stream's icon in the environment the sound servers'
    // libraries read; one the player set stays as it is.
    void streamIconForTheDesktop()
    {
        qunsetenv("PULSE_PROP_application.icon_name");
        qputenv("PIPEWIRE_PROPS", "{ media.role = Game }");
        nameSoundStream();
        QCOMPARE(qgetenv("PULSE_PROP_application.icon_name"), QByteArray("olvenna"));
        QCOMPARE(qgetenv("PIPEWIRE_PROPS"), QByteArray("{ media.role = Game }"));
        qunsetenv("PIPEWIRE_PROPS");
        nameSoundStream();
        QVERIFY(qgetenv("PIPEWIRE_PROPS").contains("application.icon-name = olvenna"));
    }
};

QTEST_GUILESS_MAIN(MusicVolumeTest)
#include "test_music_volume.moc"
