// The sound device's loop as SDL's disk audio driver records it: every loop of a short tone is
// there in full, frame for frame, with nothing inserted where the sound starts again, in
// every encoding the device plays.
#include "recorder.h"
#include "wavfiles.h"
#include "support/Watchdog.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace olvenna;

using wav::Encoding;
Q_DECLARE_METATYPE(wav::Encoding)

class TestMusicLoop : public QObject {
    Q_OBJECT

private slots:
    void loopsWithoutASeam_data();
    void loopsWithoutASeam();

private:
    QTemporaryDir dir_;
};

void TestMusicLoop::loopsWithoutASeam_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("seconds");

    // Played as they are, sample for sample. The compressed ones pad their last block: the
    // loop must end where their fact chunk says.
    QTest::newRow("16-bit PCM, stereo, 44100 Hz") << Encoding::Pcm16 << 44100 << 2 << 0.2;
    QTest::newRow("IMA ADPCM with a fact chunk, stereo, 44100 Hz") << Encoding::ImaAdpcm << 44100 << 2 << 0.2;
    QTest::newRow("MS ADPCM with a fact chunk, stereo, 44100 Hz") << Encoding::MsAdpcm << 44100 << 2 << 0.2;
    // Converted to the output's format, and most of them to its rate.
    QTest::newRow("8-bit PCM, stereo, 44100 Hz") << Encoding::Pcm8 << 44100 << 2 << 0.2;
    QTest::newRow("8-bit PCM, mono, 11025 Hz") << Encoding::Pcm8 << 11025 << 1 << 0.2;
    QTest::newRow("16-bit PCM, mono, 8000 Hz") << Encoding::Pcm16 << 8000 << 1 << 0.2;
    QTest::newRow("24-bit PCM, stereo, 48000 Hz") << Encoding::Pcm24 << 48000 << 2 << 0.2;
    QTest::newRow("32-bit float, stereo, 96000 Hz") << Encoding::Float32 << 96000 << 2 << 0.2;
    QTest::newRow("u-law, mono, 8000 Hz") << Encoding::MuLaw << 8000 << 1 << 0.2;
    QTest::newRow("A-law, stereo, 22050 Hz") << Encoding::ALaw << 22050 << 2 << 0.2;
    QTest::newRow("IMA ADPCM, mono, 32000 Hz") << Encoding::ImaAdpcm << 32000 << 1 << 0.2;
    QTest::newRow("MS ADPCM, stereo, 22050 Hz") << Encoding::MsAdpcm << 22050 << 2 << 0.2;
    // A sound libsndfile cannot seek in: each loop from its start, its file opened again.
    QTest::newRow("GSM 6.10, mono, 44100 Hz, 1 s") << Encoding::Gsm610 << 44100 << 1 << 1.0;
    // Long enough to be converted a piece at a time: no piece's edge may show.
    QTest::newRow("16-bit PCM, mono, 22050 Hz, 3 s") << Encoding::Pcm16 << 22050 << 1 << 3.0;
    QTest::newRow("24-bit PCM, stereo, 48000 Hz, 3 s") << Encoding::Pcm24 << 48000 << 2 << 3.0;
    // Shorter than a piece, held in memory and put in as many loops as a piece holds: the loop
    // is still as long as the sound, to the frame.
    QTest::newRow("16-bit PCM, stereo, 44100 Hz, 1 frame") << Encoding::Pcm16 << 44100 << 2 << 1 / 44100.0;
    QTest::newRow("16-bit PCM, mono, 44100 Hz, 7 frames") << Encoding::Pcm16 << 44100 << 1 << 7 / 44100.0;
    QTest::newRow("IMA ADPCM with a fact chunk, mono, 44100 Hz, 5 frames")
        << Encoding::ImaAdpcm << 44100 << 1 << 5 / 44100.0;
    QTest::newRow("MS ADPCM with a fact chunk, stereo, 44100 Hz, 3 frames")
        << Encoding::MsAdpcm << 44100 << 2 << 3 / 44100.0;
    QTest::newRow("8-bit PCM, stereo, 44100 Hz, 1000 frames") << Encoding::Pcm8 << 44100 << 2 << 1000 / 44100.0;
}

void TestMusicLoop::loopsWithoutASeam()
{
    QFETCH(Encoding, encoding);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(double, seconds);

    const std::vector<int16_t> tone = wav::tone(rate, channels, seconds);
    const wav::Sound sound = wav::encode(encoding, rate, channels, tone);
    const QString file = dir_.filePath(QStringLiteral("tone.wav"));
    wav::write(file, sound.file);
    // At 44100 Hz the output holds the file's own decoded samples. At another rate it holds
    // the tone, strayed from by the encoding and a little further by the resampler.
    std::vector<int16_t> expected = sound.decoded;
    int tolerance = 0;
    if (rate != 44100) {
        expected = wav::tone(44100, channels, seconds);
        int encodingError = 0;
        for (size_t i = 0; i < tone.size(); ++i)
            encodingError = std::max(encodingError, std::abs(tone[i] - sound.decoded[i]));
        tolerance = encodingError * 5 / 4 + 40;
    }
    expected = wav::stereo(expected, channels);
    const long length = long(expected.size() / 2);
    // A short loop is checked over several passes of the audio callback, whose buffers are
    // 2048 frames, and several pieces of the sound.
    const int Loops = int(std::max<long>(4, 20000 / length));

    // A sound that stops instead of looping, or a device that stops pulling, fails here, not at
    // the test runner's limit.
    const Watchdog watchdog(QStringLiteral("the loop of %1").arg(QString::fromUtf8(QTest::currentDataTag())), 120);
    // One loop more than wanted, so that a gap after the last one checked would be recorded.
    const wav::Recording recording
        = wav::record(file, dir_.filePath(QStringLiteral("output.raw")), (Loops + 1) * length);
    QVERIFY2(recording.fault.isEmpty(), qPrintable(recording.fault));

    const wav::LoopReport report = wav::findLoops(recording.samples, expected, Loops);
    QVERIFY2(report.fault.isEmpty(), qPrintable(report.fault));
    QCOMPARE(report.loops, Loops);
    QCOMPARE(report.longestGap, 0);
    QVERIFY2(report.deviation <= tolerance,
        qPrintable(QStringLiteral("the first loop strays %1 from the sound, more than %2")
                       .arg(report.deviation)
                       .arg(tolerance)));
}

QTEST_GUILESS_MAIN(TestMusicLoop)
#include "test_music_loop.moc"
