/*
 * Plays a WAV file through a sound device while SDL writes the output to a disk file, then looks
 * for repeated loops in what was written. record() calls readRecording() over and over while the
 * device runs, until enough sound has arrived or time is up. findLoops() needs no device: it works
 * on samples alone, and passes over leading silence by the same threshold as record(), so both
 * agree on where the sound starts.
 */
#include "recorder.h"

#include "music/MixerDevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace olvenna {

namespace wav {

namespace {
// Below this on both channels a frame counts as silent; the test tone never comes near it.
constexpr int Quiet = 1000;

// Both channels must be quiet: a frame of 0 and 5000 still counts as sound. The samples become int
// before abs(), so -32768 has a valid absolute value.
bool isSilent(const std::vector<int16_t>& samples, long frame)
{
    return std::abs(samples[size_t(frame * 2)]) < Quiet && std::abs(samples[size_t(frame * 2 + 1)]) < Quiet;
}
} // namespace

Recording record(const QString& wavPath, const QString& outputPath, long frames, int timeoutMs)
{
    // These must be set before device.open(), since SDL takes its driver and output file from the
    // environment.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(outputPath));
    if (qEnvironmentVariableIsEmpty("SDL_DISKAUDIODELAY"))
        qputenv("SDL_DISKAUDIODELAY", "1"); // ms per buffer of 46 ms: far faster than played

    // The output is opened on the device's own thread: what is read before then must not be
    // an earlier recording.
    QFile::remove(outputPath);
    Recording recording;
    MixerDevice device;
    if (device.open(QFile::encodeName(wavPath).toStdString()) != SoundDevice::Ok
        || device.play(SoundDevice::From::Position) != SoundDevice::Ok) {
        recording.fault = QString::fromStdString(device.lastError());
        return recording;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The whole file is read again on each pass, so the samples returned are those of the last
        // read, not what the device writes until close().
        recording.samples = readRecording(outputPath);
        const long total = long(recording.samples.size() / 2);
        long start = 0;
        while (start < total && isSilent(recording.samples, start))
            ++start;
        // The first test keeps a recording of pure silence from passing, even with `frames` at 0.
        // With 10000 frames in all and sound from 1500, 8500 count.
        if (start < total && total - start >= frames)
            break;
        if (clock.elapsed() > timeoutMs) {
            recording.fault = QStringLiteral("%1 frames recorded in %2 ms, %3 of them sound; %4 wanted")
                                  .arg(total)
                                  .arg(timeoutMs)
                                  .arg(total - start)
                                  .arg(frames);
            break;
        }
        QThread::msleep(10);
    }
    device.close();
    return recording;
}

std::vector<int16_t> readRecording(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Whole frames only, since the file may be read in the middle of a write: 4099 bytes give 1024
    // frames, 2048 samples, and the last 3 bytes are dropped.
    std::vector<int16_t> out(size_t(bytes.size()) / 4 * 2);
    if (!out.empty())
        std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(int16_t));
    return out;
}

LoopReport findLoops(const std::vector<int16_t>& recording, const std::vector<int16_t>& expected, int loops)
{
    LoopReport report;
    const long total = long(recording.size() / 2);
    const long length = long(expected.size() / 2);
    auto at = [&](long frame, int c) { return int(recording[size_t(frame * 2 + c)]); };
    auto silent = [&](long frame) { return isSilent(recording, frame); };

    long frame = 0;
    while (frame < total && silent(frame))
        ++frame;
    if (frame == total) {
        report.fault = QStringLiteral("the recording holds only silence");
        return report;
    }
    report.start = frame;
    for (int loop = 0; loop < loops; ++loop) {
        if (frame + length > total) {
            report.fault = QStringLiteral("the recording ends within loop %1").arg(loop + 1);
            return report;
        }
        // Only the first loop is measured against `expected`, and its deviation is reported
        // without being judged. Later loops must equal the first exactly, so a lossy encoding can
        // deviate and still loop cleanly.
        for (long j = 0; j < length; ++j)
            for (int c = 0; c < 2; ++c) {
                const int value = at(frame + j, c);
                if (loop == 0) {
                    report.deviation = std::max(report.deviation, std::abs(value - expected[size_t(j * 2 + c)]));
                } else if (value != at(report.start + j, c)) {
                    report.fault = QStringLiteral("loop %1 differs from the first at its frame %2 (%3, not %4)")
                                       .arg(loop + 1)
                                       .arg(j)
                                       .arg(value)
                                       .arg(at(report.start + j, c));
                    return report;
                }
            }
        report.loops = loop + 1;
        frame += length;
        // Silence after the last wanted loop is not measured, as it may be just the end of
        // playing.
        if (loop + 1 < loops) {
            int gap = 0;
            while (frame < total && silent(frame)) {
                ++frame;
                ++gap;
            }
            report.longestGap = std::max(report.longestGap, gap);
        }
    }
    return report;
}

} // namespace wav

} // namespace olvenna
