#pragma once
// Stand-ins for the seams and the view: a scripted random source, a sound device that records
// what it is asked, a fatal report that only remembers, and a view that counts what the run
// told it.
#include "base/RandomSource.h"
#include "base/View.h"
#include "base/SoundDevice.h"
#include "base/Worker.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cmath>
#include <deque>
#include <functional>
#include <thread>

namespace olvenna {

// The largest draw a random source gives: the one just under 1.
inline const float LargestDraw = std::nextafter(1.0f, 0.0f);

class ScriptedRandom final : public RandomSource {
public:
    // Draws the scripted values in order, then `otherwise` for ever.
    void script(std::initializer_list<float> draws) { draws_.insert(draws_.end(), draws); }
    float otherwise = 0.5f;
    int drawn = 0;
    float draw() override;

private:
    std::deque<float> draws_;
};

// Keeps each call, in order, as a short entry: "open NAME", "play", "play from start",
// "seek to start", "close", "status". Every call gives `result`; a status that succeeds
// answers `statusReply`.
class RecordingSound final : public SoundDevice {
public:
    QList<QByteArray> commands;
    Mode statusReply = Mode::Stopped;
    Result result = Ok;
    Result open(std::string_view name) override;
    Result play(From from) override;
    Result seekToStart() override;
    Result close() override;
    Result status(Mode& mode) override;
    void notifyStops(QObject* receiver, std::function<void()> notice) override;
    // Each gain asked for, in order; apart from the commands, which the design's tests compare.
    QList<double> gains;
    void setGain(double gain) override { gains.append(gain); }
    // Tells of a sound that stopped by itself, as the real device does: queued to the receiver.
    void stopByItself();

private:
    QList<QPair<QPointer<QObject>, std::function<void()>>> notices_;
};

// Keeps the jobs posted to it until the test runs them, on its own thread.
class ManualWorker final : public Worker {
public:
    void post(std::function<void()> job) override { jobs.push_back(std::move(job)); }
    // Runs the jobs waiting, in order, and those they post; returns how many ran.
    int runAll();
    // Runs the first job waiting on a thread of its own, up to its end.
    void runOneElsewhere();
    // Starts the first job waiting on a thread of its own and leaves it running: the caller joins it.
    std::thread startOneElsewhere();
    std::deque<std::function<void()>> jobs;
};

struct FatalRecorder {
    QStringList reports;
};

// What the run asked of its view, kind by kind and in order, and a scene area of a fixed size.
class RecordingView final : public View {
public:
    explicit RecordingView(FatalRecorder& fatal) : fatal_(fatal) {}

    int rows = 0, pictures = 0, gauges = 0, buttons = 0, timers = 0, popups = 0, layouts = 0;
    // Each notice by its kind: "rows", "picture", "gauges", "buttons", "timers", "popup",
    // "layout", "fatal".
    QStringList log;
    // Called after each notice is logged, with its kind: where a test looks at the state the
    // notice tells of, or changes the world between two steps.
    std::function<void(const QString& kind)> noticed;
    QSize area{512, 512};

    void rowsChanged() override { note(rows, "rows"); }
    void pictureChanged() override { note(pictures, "picture"); }
    void gaugesChanged() override { note(gauges, "gauges"); }
    void buttonsChanged() override { note(buttons, "buttons"); }
    void timersChanged() override { note(timers, "timers"); }
    void popupSpeedMenu() override { note(popups, "popup"); }
    void layOut() override { note(layouts, "layout"); }
    QSize sceneArea() const override { return area; }
    void fatal(const QString& message) override
    {
        fatal_.reports << message;
        note(reports_, "fatal");
    }

private:
    void note(int& count, const char* kind)
    {
        ++count;
        log << QLatin1String(kind);
        if (noticed)
            noticed(log.last());
    }
    FatalRecorder& fatal_;
    int reports_ = 0;
};

} // namespace olvenna
