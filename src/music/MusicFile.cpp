/*
 * Opens a WAV sound from a folder or from memory through libsndfile and hands out its frames as an
 * endless loop. Both ways of opening end in the same checks, which either fill in the format and
 * length or refuse the sound with a reason. Reading then splits by length: a short sound is
 * decoded once, repeated in memory and copied from there, while a longer one is decoded as it is
 * asked for and sent back to its start at its end. The next frame to give is kept in position_,
 * which seeking, reading and reopening all share.
 */
#include "MusicFile.h"

#include "base/SoundDevice.h"
#include "base/GameDir.h"

#include <QCoreApplication>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <type_traits>
#include <unistd.h>

namespace olvenna {

using enum SoundDevice::Result;

namespace {

// Bytes in memory, read through libsndfile's virtual I/O.
struct Memory {
    const unsigned char* data = nullptr;
    sf_count_t size = 0;
    // The next byte to read; seeking and reading keep it between 0 and size.
    sf_count_t at = 0;
};

sf_count_t memoryLength(void* user) { return static_cast<Memory*>(user)->size; }

// The bounds are compared before anything is added, so a huge offset cannot overflow. With size
// 100 and at 40, an offset of 60 from SEEK_CUR lands on the end and is allowed; 61 returns -1 and
// leaves the place as it was.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<Memory*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->size;
    if (offset < -base || offset > m->size - base)
        return -1;
    m->at = base + offset;
    return m->at;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    // A read near the end gives what is left: with size 100 and at 90, a count of 20 copies 10
    // bytes, and the next read gives 0.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, m->size - m->at);
    if (n > 0)
        std::memcpy(out, m->data + m->at, size_t(n));
    m->at += n;
    return n;
}

// The I/O table has a slot for writing, but the sound is opened with SFM_READ only, so this takes
// no bytes.
sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memoryTell(void* user) { return static_cast<Memory*>(user)->at; }

std::string secondsText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

// libsndfile keeps pointers into this object (io and memory), so it must stay at one address while
// the file is open. It lives on the heap for that, and the MusicFile that owns it can change hands
// freely.
struct MusicFile::Handle {
    SNDFILE* file = nullptr;
    Memory memory;
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    int again = -1; // the file, to open it again at its start: libsndfile closes the one it has
    ~Handle()
    {
        if (file)
            sf_close(file);
        if (again >= 0)
            ::close(again);
    }
};

// Defined here, where Handle is a complete type that can be destroyed.
MusicFile::~MusicFile() = default;

std::unique_ptr<MusicFile> MusicFile::open(int folderFd, const std::string& name, Fault& fault)
{
    fault = {};
    auto refuse = [&](int32_t result, const std::string& why) {
        fault.result = result;
        // The "name: " in front is relied on: MixerDevice splits the message there to spell the
        // file's name in the locale's own way.
        fault.message = name + ": " + why;
        return nullptr;
    };
    // Opening a pipe would wait for a writer: only a regular file is opened.
    int error = 0;
    FileHandle handle = openRegularFile(folderFd, name.c_str(), error);
    if (error == NotRegularFile)
        return refuse(FileUnplayable, QCoreApplication::translate("Music", "not a regular file").toStdString());
    if (!handle.isOpen()) {
        // Other errors, such as a refused permission, give FileMissing too but leave this flag
        // false; the device stays silent about a missing file and warns about the others.
        fault.missing = error == ENOENT || error == ENOTDIR;
        return refuse(FileMissing, systemReason(error).toStdString());
    }
    const int fd = handle.release();

    std::unique_ptr<MusicFile> file(new MusicFile);
    file->name_ = name;
    file->handle_ = std::make_unique<Handle>();
    // Taken before libsndfile gets fd, which it closes along with the sound. If the copy fails,
    // again is -1 and the sound still plays, but reopen() will fail.
    file->handle_->again = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    SF_INFO sf{};
    file->handle_->file = sf_open_fd(fd, SFM_READ, &sf, SF_TRUE);
    if (!file->handle_->file)
        ::close(fd);
    return finish(std::move(file), sf, fault);
}

// The bytes are not copied: the caller must keep them in place and unchanged for as long as the
// sound is used.
std::unique_ptr<MusicFile> MusicFile::fromMemory(const void* data, size_t size, const std::string& name, Fault& fault)
{
    fault = {};
    std::unique_ptr<MusicFile> file(new MusicFile);
    file->name_ = name;
    file->handle_ = std::make_unique<Handle>();
    Handle& h = *file->handle_;
    h.memory = Memory{static_cast<const unsigned char*>(data), sf_count_t(size), 0};
    SF_INFO sf{};
    h.file = sf_open_virtual(&h.io, SFM_READ, &sf, &h.memory);
    return finish(std::move(file), sf, fault);
}

// Opens the file again at its start, and checks that it is the sound it was.
bool MusicFile::reopen()
{
    Handle& h = *handle_;
    if (h.file)
        sf_close(h.file);
    // Cleared at once, so that a failure below leaves nothing for the destructor to close a second
    // time.
    h.file = nullptr;
    SF_INFO sf{};
    if (h.memory.data) {
        h.memory.at = 0;
        h.file = sf_open_virtual(&h.io, SFM_READ, &sf, &h.memory);
    } else {
        // A copy is handed over, so that again remains for the next loop. Copies of a descriptor
        // share one file offset, which earlier decoding has moved, hence the seek to 0 before the
        // header is read again.
        const int fd = h.again >= 0 ? ::fcntl(h.again, F_DUPFD_CLOEXEC, 0) : -1;
        if (fd >= 0 && ::lseek(fd, 0, SEEK_SET) == 0)
            h.file = sf_open_fd(fd, SFM_READ, &sf, SF_TRUE);
        else if (fd >= 0)
            ::close(fd);
    }
    if (!h.file)
        return fail(QCoreApplication::translate("Music", "cannot be opened again at its start (%1)")
                        .arg(QString::fromUtf8(sf_strerror(nullptr)))
                        .toStdString());
    // The length is compared with declaredFrames_, as the header gave it. frames_ may have been
    // shortened by the "fact" chunk, and would make an unchanged file look changed.
    if (sf.samplerate != rate_ || sf.channels != channels_ || sf.format != format_ || sf.frames != declaredFrames_)
        return fail(QCoreApplication::translate("Music", "it changed while it played").toStdString());
    // Clipping is a setting of the open handle, so the new one needs it again.
    sf_command(h.file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    position_ = 0;
    return true;
}

// The last step of both ways of opening. It takes the sound over: a refusal destroys it, closing
// its handle, and returns null with fault filled in.
std::unique_ptr<MusicFile> MusicFile::finish(std::unique_ptr<MusicFile> file, const SF_INFO& sf, Fault& fault)
{
    auto refuse = [&](const std::string& why) {
        fault.result = FileUnplayable;
        fault.message = file->name_ + ": " + why;
        return nullptr;
    };
    if (!file->handle_->file)
        return refuse(QCoreApplication::translate("Music", "not a WAV file that can be played (%1)")
                          .arg(QString::fromUtf8(sf_strerror(nullptr)))
                          .toStdString());
    file->rate_ = sf.samplerate;
    file->channels_ = sf.channels;
    file->frames_ = file->declaredFrames_ = sf.frames;
    file->format_ = sf.format;
    file->seekable_ = sf.seekable;
    const int major = file->format_ & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64)
        return refuse(QCoreApplication::translate("Music", "not a WAV file (a sound of another kind)").toStdString());
    if (file->channels_ < 1 || file->channels_ > MaxChannels)
        return refuse(QCoreApplication::translate("Music", "it has %1 channels; at most %2 play")
                          .arg(file->channels_)
                          .arg(MaxChannels)
                          .toStdString());
    if (file->rate_ < MinRate || file->rate_ > MaxRate)
        return refuse(QCoreApplication::translate("Music", "its rate of %1 Hz is not one that plays (%2 to %3 Hz)")
                          .arg(file->rate_)
                          .arg(MinRate)
                          .arg(MaxRate)
                          .toStdString());
    // A compressed sound ends where its "fact" chunk says, not after the encoder's padding of
    // its last block, which libsndfile decodes too.
    const int subtype = file->format_ & SF_FORMAT_SUBMASK;
    // For these plain PCM encodings the chunk is not looked at, and libsndfile's count stands.
    // Floating point is not among them, so its chunk counts.
    const bool linear = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_16
        || subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32;
    SF_CHUNK_INFO fact{};
    std::memcpy(fact.id, "fact", 4);
    fact.id_size = 4;
    if (SF_CHUNK_ITERATOR* chunk = linear ? nullptr : sf_get_chunk_iterator(file->handle_->file, &fact)) {
        SF_CHUNK_INFO found{};
        unsigned char bytes[4] = {};
        if (sf_get_chunk_size(chunk, &found) == SF_ERR_NO_ERROR && found.datalen == 4) {
            found.data = bytes;
            if (sf_get_chunk_data(chunk, &found) == SF_ERR_NO_ERROR) {
                // Least significant byte first: E8 03 00 00 is 232 + 3 * 256 = 1000 frames. The
                // bytes are widened to 64 bits before shifting, so a high top byte cannot make the
                // count negative.
                const int64_t declared
                    = int64_t(bytes[0]) | int64_t(bytes[1]) << 8 | int64_t(bytes[2]) << 16 | int64_t(bytes[3]) << 24;
                // The chunk can only shorten the sound: of 2048 decoded frames, a declared 2000
                // leaves 2000, while 0 or 3000 is ignored.
                if (declared > 0 && declared < file->frames_)
                    file->frames_ = declared;
            }
        }
    }
    // At least one frame is needed from here on: the loops divide by frames_, here and in the
    // mixer.
    if (file->frames_ <= 0)
        return refuse(QCoreApplication::translate("Music", "it holds no sound").toStdString());
    // Samples of floating point beyond full scale are clipped, not wrapped round.
    sf_command(file->handle_->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return file;
}

std::string MusicFile::encoding() const
{
    switch (format_ & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return "8-bit PCM";
    case SF_FORMAT_PCM_16:
        return "16-bit PCM";
    case SF_FORMAT_PCM_24:
        return "24-bit PCM";
    case SF_FORMAT_PCM_32:
        return "32-bit PCM";
    case SF_FORMAT_FLOAT:
        return "32-bit floating point";
    case SF_FORMAT_DOUBLE:
        return "64-bit floating point";
    case SF_FORMAT_ULAW:
        return "µ-law";
    case SF_FORMAT_ALAW:
        return "A-law";
    case SF_FORMAT_IMA_ADPCM:
        return "IMA ADPCM";
    case SF_FORMAT_MS_ADPCM:
        return "Microsoft ADPCM";
    case SF_FORMAT_GSM610:
        return "GSM 6.10";
    case SF_FORMAT_G721_32:
        return "G.721 ADPCM";
    case SF_FORMAT_MPEG_LAYER_III:
        return "MPEG layer 3";
    // libsndfile is asked for its own name of the encoding; if it has none, the number is shown,
    // as in "encoding 0x0099".
    default: {
        SF_FORMAT_INFO info{};
        info.format = format_ & SF_FORMAT_SUBMASK;
        if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name)
            return info.name;
        char text[32];
        std::snprintf(text, sizeof text, "encoding 0x%04x", unsigned(format_ & SF_FORMAT_SUBMASK));
        return text;
    }
    }
}

// Always returns false, so that a failing step can record its reason and return in one statement.
// The name in front has the same form as in open().
bool MusicFile::fail(const std::string& why)
{
    error_ = name_ + ": " + why;
    return false;
}

// Goes to a frame in one of three ways: a short sound only notes the place, one that cannot seek
// is opened again for frame 0 and refuses other frames, and the rest seek in the decoder.
// position_ changes only on success.
bool MusicFile::seek(int64_t frame)
{
    if (frames_ < RepeatFrames && frame >= 0 && frame < frames_) {
        position_ = frame; // held in memory, or read whole from the start the first time
        return true;
    }
    if (!seekable_) {
        if (frame == 0)
            return reopen();
        return fail(
            QCoreApplication::translate("Music", "cannot go to %1 s in the sound: %2 plays only from its start")
                .arg(QString::fromStdString(secondsText(double(frame) / rate_)), QString::fromStdString(encoding()))
                .toStdString());
    }
    // sf_seek returns the frame it reached, or -1.
    if (sf_seek(handle_->file, frame, SEEK_SET) != frame)
        return fail(QCoreApplication::translate("Music", "cannot go back to %1 s in the sound (%2)")
                        .arg(QString::fromStdString(secondsText(double(frame) / rate_)),
                            QString::fromUtf8(sf_strerror(handle_->file)))
                        .toStdString());
    position_ = frame;
    return true;
}

bool MusicFile::isFloatingPoint() const
{
    const int subtype = format_ & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// count is in frames, so out must have room for count times the channels. A short sound should be
// read in one sample type throughout, as the mixer does: decoding it leaves the decoder at its
// end, and seek() does not move it back.
bool MusicFile::readLoop(int16_t* out, int64_t count) { return read(out, count); }

bool MusicFile::readLoop(float* out, int64_t count) { return read(out, count); }

template <class Sample>
bool MusicFile::read(Sample* out, int64_t count)
{
    if (frames_ >= RepeatFrames)
        return stream(out, count);
    std::vector<Sample>* held = nullptr;
    if constexpr (std::is_same_v<Sample, float>)
        held = &heldFloats_;
    else
        held = &heldShorts_;
    if (held->empty() && !decodeOnce(*held))
        return false;
    while (count > 0) {
        // Copies up to the end of the held repeats, then wraps. With 300 frames held four times
        // (1200), a read of 2000 from frame 250 copies 950, wraps to 0, copies 1050 and ends at
        // 150. position_ stays below frames_, so n is never 0.
        const int64_t n = std::min(count, heldFrames_ - position_);
        std::copy_n(held->data() + position_ * channels_, n * channels_, out);
        out += n * channels_;
        count -= n;
        position_ = (position_ + n) % frames_;
    }
    return true;
}

// The whole sound, read from its start (nothing has read the file before), then repeated.
template <class Sample>
bool MusicFile::decodeOnce(std::vector<Sample>& held)
{
    // A seek before the first read has only noted its place. It is set aside while the sound is
    // decoded from frame 0, and put back after.
    const int64_t position = position_;
    // Rounded up to whole loops, so that the repeats join without a gap: if RepeatFrames were
    // 1000, a sound of 300 frames would be held 4 times.
    const int64_t loops = (RepeatFrames + frames_ - 1) / frames_;
    std::vector<Sample> sound(size_t(loops * frames_ * channels_));
    position_ = 0;
    if (!stream(sound.data(), frames_))
        return false;
    for (int64_t loop = 1; loop < loops; ++loop)
        std::copy_n(sound.data(), frames_ * channels_, sound.data() + loop * frames_ * channels_);
    // Stored only once complete: an empty vector is what tells read() that the sound is not
    // decoded yet.
    held = std::move(sound);
    heldFrames_ = loops * frames_;
    position_ = position;
    return true;
}

template <class Sample>
bool MusicFile::stream(Sample* out, int64_t count)
{
    while (count > 0) {
        // Never asks past the loop's end, so an encoder's padding beyond frames_ is not heard. At
        // frame 99000 of 100000, a request for 4000 reads 1000, goes back to the start and reads
        // 3000.
        const int64_t wanted = std::min(count, frames_ - position_);
        sf_count_t got = 0;
        if constexpr (std::is_same_v<Sample, float>)
            got = sf_readf_float(handle_->file, out, wanted);
        else
            got = sf_readf_short(handle_->file, out, wanted);
        // As the request stays within the sound, a short count is a failure: either the decoder
        // reports an error, or the data ended early. The time told is where it broke off: at 44100
        // Hz, 22050 frames read after frame 88200 give 2.5 s.
        if (got != wanted) {
            const std::string at = secondsText(double(position_ + std::max<sf_count_t>(got, 0)) / rate_);
            if (sf_error(handle_->file) != SF_ERR_NO_ERROR)
                return fail(QCoreApplication::translate("Music", "cannot be read at %1 s (%2)")
                                .arg(QString::fromStdString(at), QString::fromUtf8(sf_strerror(handle_->file)))
                                .toStdString());
            return fail(QCoreApplication::translate(
                "Music", "the sound ends after %1 of its %2 seconds: the file was cut short or changed")
                            .arg(QString::fromStdString(at), QString::fromStdString(secondsText(seconds())))
                            .toStdString());
        }
        position_ += got;
        out += got * channels_;
        count -= got;
        // Goes back as soon as the end is reached, even when nothing more is wanted now. Otherwise
        // the next call would find 0 frames left to ask for and loop without getting on.
        if (position_ == frames_ && !seek(0))
            return false;
    }
    return true;
}

} // namespace olvenna
