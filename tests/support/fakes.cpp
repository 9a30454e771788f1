#include "fakes.h"

#include <cstring>

namespace olvenna {

float ScriptedRandom::draw()
{
    ++drawn;
    if (draws_.empty())
        return otherwise;
    const float r = draws_.front();
    draws_.pop_front();
    return r;
}

int32_t RecordingSound::mciSendString(const char* command, char* returnString, uint32_t returnLength, intptr_t)
{
    commands << QByteArray(command);
    if (returnString && writeReply && returnLength > 0 && QByteArray(command).startsWith("status")) {
        const auto n = std::min<size_t>(size_t(statusReply.size()), returnLength - 1);
        std::memcpy(returnString, statusReply.constData(), n);
        returnString[n] = '\0';
    }
    return result;
}

void RecordingSound::notifyStops(QObject* receiver, std::function<void()> notice)
{
    notices_.append({QPointer<QObject>(receiver), std::move(notice)});
}

void RecordingSound::stopByItself()
{
    for (const auto& [receiver, notice] : std::as_const(notices_))
        if (receiver)
            QMetaObject::invokeMethod(receiver, notice, Qt::QueuedConnection);
}

} // namespace olvenna
