// The command strings of the sound device, read exactly as the music procedures send them,
// and carried out by the mixer (Mixer.cpp).
#include "API定義用.h"

#include "Mixer.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace olvenna {

namespace API定義用 {

namespace {
constexpr std::string_view OpenPrefix = "open \"";
constexpr std::string_view OpenSuffix = "\" alias MIDI";
} // namespace

MixerDevice::MixerDevice(int folderFd, Warnings warnings)
    : folderFd_(folderFd == AT_FDCWD ? AT_FDCWD : ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0))
    , warnings_(warnings)
    , noticeContext_(std::make_unique<QObject>())
{
    // The mixer tells of a stop on the audio side; the notices run on this thread.
    QObject* const context = noticeContext_.get();
    mixer_ = std::make_unique<Mixer>([this, context] {
        QMetaObject::invokeMethod(
            context, [this] { soundStopped(); }, Qt::QueuedConnection);
    });
}

MixerDevice::~MixerDevice()
{
    // The audio side ends first: no stop is told after this.
    mixer_.reset();
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

void MixerDevice::notifyStops(QObject* receiver, std::function<void()> notice)
{
    if (receiver && notice)
        notices_.append({QPointer<QObject>(receiver), std::move(notice)});
}

void MixerDevice::warn(const std::string& message) const
{
    if (warnings_ == Warnings::OnStderr)
        std::fprintf(stderr, "%s\n",
            qPrintable(QCoreApplication::translate("Music", "olvenna: warning: %1; playing without music").arg(QString::fromStdString(message))));
}

void MixerDevice::soundStopped()
{
    const std::string fault = mixer_->takeFileFault();
    if (!fault.empty())
        warn(fault);
    for (const auto& [receiver, notice] : std::as_const(notices_))
        if (receiver)
            QMetaObject::invokeMethod(receiver.data(), notice); // at once on this thread
}

int32_t MixerDevice::fail(int32_t code, std::string message)
{
    error_ = std::move(message);
    return code;
}

int32_t MixerDevice::mciSendString(const char* command, char* returnString, uint32_t returnLength, intptr_t)
{
    // No notification is ever posted to a callback window: none is given. A sound that stops
    // by itself is told of through notifyStops().
    error_.clear();
    const std::string_view text = command ? command : "";
    Mixer& mixer = *mixer_;

    if (text == "status MIDI mode")
        return status(returnString, returnLength);

    const bool play = text == "play MIDI notify";
    const bool replay = text == "play MIDI from 0";
    const bool seek = text == "seek MIDI to start";
    const bool close = text == "close MIDI notify";
    if (play || replay || seek || close) {
        if (!mixer.isLoaded())
            return fail(NotOpen, QCoreApplication::translate("Music", "nothing is open under the alias MIDI").toStdString());
        if (close) {
            mixer.unload();
            return Ok;
        }
        if (seek) {
            mixer.stop();
            return Ok;
        }
        // Stopped, the sound is always at its start: only a seek or a close halts it.
        if (play && mixer.isPlaying())
            return Ok;
        const int32_t result = mixer.play(replay);
        return result == Ok ? Ok : fail(result, mixer.error());
    }

    if (text.size() > OpenPrefix.size() + OpenSuffix.size() && text.starts_with(OpenPrefix)
        && text.ends_with(OpenSuffix)) {
        const std::string_view path
            = text.substr(OpenPrefix.size(), text.size() - OpenPrefix.size() - OpenSuffix.size());
        if (path.find('"') == std::string_view::npos) {
            if (mixer.isLoaded())
                return fail(AliasInUse, QCoreApplication::translate("Music", "a sound is already open under the alias MIDI").toStdString());
            const int32_t result = mixer.load(folderFd_, std::string(path));
            if (result == Ok)
                return Ok;
            // A missing file is the design's silent game; no audio output is silent too.
            if (!mixer.isMissing() && result != NoAudioDevice)
                warn(mixer.error());
            return fail(result, mixer.error());
        }
    }
    return fail(
        UnknownCommand, QCoreApplication::translate("Music", "unknown command: %1").arg(QString::fromUtf8(text.data(), qsizetype(text.size()))).toStdString());
}

int32_t MixerDevice::status(char* returnString, uint32_t returnLength)
{
    if (!mixer_->isLoaded())
        return fail(NotOpen, QCoreApplication::translate("Music", "nothing is open under the alias MIDI").toStdString());
    if (!returnString || returnLength == 0)
        return fail(ReplyDoesNotFit, QCoreApplication::translate("Music", "no buffer for the reply").toStdString());
    const std::string_view mode = mixer_->isPlaying() ? "playing" : "stopped";
    const size_t length = std::min<size_t>(mode.size(), returnLength - 1);
    std::memcpy(returnString, mode.data(), length);
    returnString[length] = '\0';
    if (length < mode.size())
        return fail(ReplyDoesNotFit, QCoreApplication::translate("Music", "the reply buffer is too short").toStdString());
    return Ok;
}

std::unique_ptr<SoundDevice> openMixerDevice(int folderFd)
{
    return std::make_unique<MixerDevice>(folderFd, MixerDevice::Warnings::OnStderr);
}

} // namespace API定義用

} // namespace olvenna
