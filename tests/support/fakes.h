#pragma once
// Stand-ins for the seams and the view: a scripted random source, a sound device that records
// what it is sent, a fatal report that only remembers, and a view that counts what the run
// told it.
#include "base/Random.h"
#include "base/View.h"
#include "music/API定義用.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>

namespace olvenna {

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

class RecordingSound final : public API定義用::SoundDevice {
public:
    QList<QByteArray> commands;
    QByteArray statusReply; // written into the reply buffer of "status" commands
    bool writeReply = true;
    int32_t result = 0;
    int32_t mciSendString(const char* command, char* returnString, uint32_t returnLength, intptr_t callback) override;
    void notifyStops(QObject* receiver, std::function<void()> notice) override;
    // Tells of a sound that stopped by itself, as the real device does: queued to the receiver.
    void stopByItself();

private:
    QList<QPair<QPointer<QObject>, std::function<void()>>> notices_;
};

struct FatalRecorder {
    QStringList reports;
};

// What the run asked of its view, kind by kind, and a scene area of a fixed size.
class RecordingView final : public View {
public:
    explicit RecordingView(FatalRecorder& fatal) : fatal_(fatal) {}

    int rows = 0, pictures = 0, gauges = 0, buttons = 0, timers = 0, popups = 0, layouts = 0;
    QSize area{512, 512};

    void rowsChanged() override { ++rows; }
    void pictureChanged() override { ++pictures; }
    void gaugesChanged() override { ++gauges; }
    void buttonsChanged() override { ++buttons; }
    void timersChanged() override { ++timers; }
    void popupSpeedMenu() override { ++popups; }
    void layOut() override { ++layouts; }
    QSize sceneArea() const override { return area; }
    void fatal(const QString& message) override { fatal_.reports << message; }

private:
    FatalRecorder& fatal_;
};

} // namespace olvenna
