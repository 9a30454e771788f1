// The sound device's operations, carried out by the mixer (Mixer.cpp), and its notices of a
// sound that stopped by itself, brought over from the audio side.
#include "MixerDevice.h"

#include "Mixer.h"
#include "base/Terminal.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace olvenna {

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

namespace {

// A message of the mixer's: the file's name in its own bytes, as the locale spells names, then
// the reason in UTF-8.
QString messageText(const std::string& message, const std::string& name)
{
    const std::string prefix = name + ": ";
    if (name.empty() || message.compare(0, prefix.size(), prefix) != 0)
        return QString::fromStdString(message);
    return fileNameText(QByteArray::fromStdString(name)) + QStringLiteral(": ")
        + QString::fromStdString(message.substr(prefix.size()));
}

} // namespace

void MixerDevice::warn(const std::string& message) const
{
    if (warnings_ == Warnings::OnStderr)
        writeToTerminal(stderr,
            QCoreApplication::translate("Music", "olvenna: warning: %1; playing without music")
                    .arg(messageText(message, name_))
                + u'\n');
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

SoundDevice::Result MixerDevice::fail(int32_t code, std::string message)
{
    error_ = std::move(message);
    return Result(code);
}

SoundDevice::Result MixerDevice::notOpen()
{
    return fail(NotOpen, QCoreApplication::translate("Music", "nothing is open").toStdString());
}

SoundDevice::Result MixerDevice::open(std::string_view name)
{
    error_.clear();
    if (mixer_->isLoaded())
        return fail(AliasInUse, QCoreApplication::translate("Music", "a sound is already open").toStdString());
    // The file system would take the name only up to the NUL: another file.
    if (name.find('\0') != std::string_view::npos)
        return fail(
            FileMissing, QCoreApplication::translate("Music", "a file name cannot hold a NUL byte").toStdString());
    name_ = std::string(name);
    const int32_t result = mixer_->load(folderFd_, name_);
    if (result == Ok)
        return Ok;
    // A missing file is the design's silent game; no audio output is silent too.
    if (!mixer_->isMissing() && result != NoAudioDevice)
        warn(mixer_->error());
    return fail(result, mixer_->error());
}

SoundDevice::Result MixerDevice::play(From from)
{
    error_.clear();
    if (!mixer_->isLoaded())
        return notOpen();
    // Stopped, the sound is always at its start: only a seek or a close halts it.
    if (from == From::Position && mixer_->isPlaying())
        return Ok;
    const int32_t result = mixer_->play(from == From::Start);
    return result == Ok ? Ok : fail(result, mixer_->error());
}

SoundDevice::Result MixerDevice::seekToStart()
{
    error_.clear();
    if (!mixer_->isLoaded())
        return notOpen();
    mixer_->stop();
    return Ok;
}

SoundDevice::Result MixerDevice::close()
{
    error_.clear();
    if (!mixer_->isLoaded())
        return notOpen();
    mixer_->unload();
    return Ok;
}

SoundDevice::Result MixerDevice::status(Mode& mode)
{
    error_.clear();
    if (!mixer_->isLoaded())
        return notOpen();
    mode = mixer_->isPlaying() ? Mode::Playing : Mode::Stopped;
    return Ok;
}

void nameSoundStream()
{
    // The icon is the one the menu entry names. PulseAudio's library reads PULSE_PROP_*, and
    // PipeWire's PIPEWIRE_PROPS, when a stream is made; the name is SDL's to give, from its hints.
    ::setenv("PULSE_PROP_application.icon_name", "olvenna", 0);
    ::setenv("PIPEWIRE_PROPS", "{ application.icon-name = olvenna }", 0);
}

void MixerDevice::setGain(double gain) { mixer_->setGain(float(gain)); }

std::unique_ptr<SoundDevice> openMixerDevice(int folderFd)
{
    return std::make_unique<MixerDevice>(folderFd, MixerDevice::Warnings::OnStderr);
}

} // namespace olvenna
