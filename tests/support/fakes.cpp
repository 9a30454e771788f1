/*
 * Test doubles under the test's control: jobs sit in a queue until it runs them, random draws come
 * from a script, and sound calls are logged and answered with a preset result. Notices of a stop
 * go through Qt's event queue, so a test must let events run before it sees them.
 */
#include "fakes.h"

#include <thread>

namespace olvenna {

int ManualWorker::runAll()
{
    int ran = 0;
    while (!jobs.empty()) {
        // Taken off the queue before it runs, since a job may post another, which this loop then
        // picks up too.
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        job();
        ++ran;
    }
    return ran;
}

void ManualWorker::runOneElsewhere()
{
    if (jobs.empty())
        return;
    std::function<void()> job = std::move(jobs.front());
    jobs.pop_front();
    std::thread(std::move(job)).join();
}

std::thread ManualWorker::startOneElsewhere()
{
    if (jobs.empty())
        return {};
    std::function<void()> job = std::move(jobs.front());
    jobs.pop_front();
    return std::thread(std::move(job));
}

float ScriptedRandom::draw()
{
    ++drawn;
    if (draws_.empty())
        return otherwise;
    const float r = draws_.front();
    draws_.pop_front();
    return r;
}

SoundDevice::Result RecordingSound::open(std::string_view name)
{
    commands << "open " + QByteArray(name.data(), qsizetype(name.size()));
    return result;
}

SoundDevice::Result RecordingSound::play(From from)
{
    commands << (from == From::Start ? "play from start" : "play");
    return result;
}

SoundDevice::Result RecordingSound::seekToStart()
{
    commands << "seek to start";
    return result;
}

SoundDevice::Result RecordingSound::close()
{
    commands << "close";
    return result;
}

SoundDevice::Result RecordingSound::status(Mode& mode)
{
    commands << "status";
    // A failed status leaves the caller's mode as it was.
    if (result == Ok)
        mode = statusReply;
    return result;
}

void RecordingSound::notifyStops(QObject* receiver, std::function<void()> notice)
{
    notices_.append({QPointer<QObject>(receiver), std::move(notice)});
}

void RecordingSound::stopByItself()
{
    // A receiver already destroyed reads as null and is skipped.
    for (const auto& [receiver, notice] : std::as_const(notices_))
        if (receiver)
            QMetaObject::invokeMethod(receiver, notice, Qt::QueuedConnection);
}

} // namespace olvenna
