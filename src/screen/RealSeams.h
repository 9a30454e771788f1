#pragma once
// The program's real seams, built in one place for the program, the benchmarks and the tests
// that run the real thing: a random source seeded from the clock, the sound device on the game
// folder, the thread that decodes the next scenes' pictures, the screen the window stands on,
// and a fatal report in a message box that then ends the program.
#include "Seams.h"
#include "base/GameDir.h"
#include "base/SeededRandom.h"
#include "base/SoundDevice.h"
#include "base/WorkerThread.h"

#include <QObject>
#include <memory>

class QDialog;

namespace olvenna {

class RealSeams {
public:
    explicit RealSeams(const GameDir& folder, QString startScene = {});
    RealSeams(const RealSeams&) = delete;
    RealSeams& operator=(const RealSeams&) = delete;

    // Refers to this object's random source and sound device and to the folder, which must
    // outlive what is given them.
    Seams seams();

    // The report of a failure the program cannot go on from: on stderr and in a message box.
    static void report(const QString& message);
    // The report's box for the game on `screen`: the message beside the critical icon and an
    // OK button, its text in a proportional face with Japanese and Latin letters, and all of it
    // as large against the screen as the game's own text (never smaller than on a 1024-pixel
    // screen). Ctrl+C copies its title and text.
    static std::unique_ptr<QDialog> reportBox(const QString& message, const Screen& screen);

    SeededRandom random;
    std::unique_ptr<SoundDevice> audio;
    // Decodes the next scenes' pictures; a job starts once the events before it are handled, so
    // that the frame of the scene just loaded is painted first, undisturbed.
    class AfterPaint final : public Worker {
    public:
        void post(std::function<void()> job) override;

    private:
        QObject queue_; // what is queued for it goes with it
        WorkerThread thread_;
    } ahead;

private:
    const GameDir& folder_;
    QString startScene_;
};

} // namespace olvenna
