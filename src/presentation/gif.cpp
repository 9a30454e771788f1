// The first image of a GIF file on its logical screen, as Qt's reader shows it, with its rows
// streamed into the box filter as they come.
#include "BoxFilter.h"
#include "Input.h"
#include "decoding.h"

#include <algorithm>
#include <array>

namespace olvenna::decoding {

namespace {

constexpr QRgb Transparent = 0x00FFFFFFu; // what Qt's reader gives an index past the palette
constexpr int MostCodeBits = 12;

const char* const HeaderEnds = QT_TRANSLATE_NOOP("Picture", "its data ends before the image data begins");

[[noreturn]] void headerCut(const QString& name)
{
    throw loadFailure(name, QCoreApplication::translate("Picture", HeaderEnds));
}

struct Frame {
    int screenWidth, screenHeight;
    int left, top, width, height;
    int right, bottom; // on the screen
    int transparent;
    int colours;
    const QRgb* map; // null without a palette
    bool interlaced;

    QRgb colour(int index) const
    {
        if (index > colours)
            return Transparent;
        const QRgb c = map ? map[index] : 0;
        return index == transparent ? c & Transparent : c;
    }
};

// Where each decoded pixel lands, row by row in the order the image gives its rows; a row is
// given to the filter once it is complete.
class Rows {
public:
    Rows(const Frame& f, BoxFilter& filter, QRgb fill)
        : f_(f)
        , filter_(filter)
        , fill_(fill)
        , line_(size_t(f.screenWidth), fill)
        , x_(f.left)
        , y_(f.top)
        , pass_(f.interlaced ? 1 : 0)
        , outside_(f.left >= f.screenWidth || f.top >= f.screenHeight)
    {
    }

    void put(int index)
    {
        if (!outside_ && y_ < f_.screenHeight)
            line_[size_t(x_)] = f_.colour(index);
        ++x_;
        if (x_ >= f_.screenWidth)
            outside_ = true;
        if (x_ >= f_.left + f_.width) {
            const bool onScreen = f_.left < f_.screenWidth && y_ < f_.screenHeight;
            if (onScreen)
                deliver();
            x_ = f_.left;
            outside_ = f_.left >= f_.screenWidth || y_ >= f_.screenHeight;
            next();
        }
    }

    // Once a row starts past the screen's bottom (or the image past its right edge), no later
    // pixel can land on it: Qt's reader drops them all.
    bool done() const { return outside_ && (y_ >= f_.screenHeight || f_.left >= f_.screenWidth); }

private:
    void deliver()
    {
        filter_.row(y_, line_.data());
        // Qt's reader shows each early pass over the rows below it until they come; at full
        // size a file whose passes skip a row keeps that copy, as it does there.
        const int below = pass_ == 1 ? 7 : pass_ == 2 ? 3 : pass_ == 3 ? 1 : 0;
        if (below && f_.transparent < 0 && filter_.factors() == QSize(1, 1))
            for (int i = 1; i <= std::min(below, f_.bottom - y_); ++i)
                filter_.row(y_ + i, line_.data());
        const int end = std::min(f_.left + f_.width, f_.screenWidth);
        std::fill(line_.begin() + f_.left, line_.begin() + end, fill_);
    }

    // The next row, in Qt's order of the passes (which differs from the usual for frames of
    // fewer than five rows on the screen).
    void next()
    {
        if (outside_)
            return;
        switch (pass_) {
        case 0:
            ++y_;
            break;
        case 1:
            y_ += 8;
            if (y_ > f_.bottom) {
                pass_ = 2;
                y_ = f_.top + 4;
                if (y_ > f_.bottom) {
                    y_ = f_.top + 2;
                    if (y_ > f_.bottom) {
                        pass_ = 0;
                        y_ = f_.top + 1;
                    }
                }
            }
            break;
        case 2:
            y_ += 8;
            if (y_ > f_.bottom) {
                pass_ = 3;
                y_ = f_.top + 2;
                if (y_ > f_.bottom)
                    y_ = f_.top + 1;
            }
            break;
        case 3:
            y_ += 4;
            if (y_ > f_.bottom) {
                pass_ = 4;
                y_ = f_.top + 1;
            }
            break;
        default:
            y_ += 2;
            break;
        }
        if (y_ >= f_.screenHeight)
            outside_ = true;
    }

    const Frame& f_;
    BoxFilter& filter_;
    QRgb fill_;
    std::vector<QRgb> line_;
    int x_, y_;
    int pass_;
    bool outside_;
};

// The LZW codes of the image data, with the code-size rules Qt's reader follows.
class Lzw {
public:
    explicit Lzw(int minimum) : minimum_(minimum)
    {
        clear_ = 1 << minimum;
        reset();
        for (int i = 0; i < clear_; ++i) {
            prefix_[size_t(i)] = 0;
            suffix_[size_t(i)] = short(i);
        }
    }

    // Feeds one byte of the data; false when the data is corrupt.
    template <typename Put>
    bool feed(uchar ch, Put&& put, bool& ended)
    {
        if (ended)
            return true;
        accum_ |= quint32(ch) << bits_;
        bits_ += 8;
        while (bits_ >= size_) {
            const int code = int(accum_ & ((1u << size_) - 1));
            bits_ -= size_;
            accum_ >>= size_;
            if (code == clear_) {
                if (!needFirst_)
                    reset();
                needFirst_ = true;
            } else if (code == clear_ + 1) {
                ended = true;
                return true;
            } else if (needFirst_) {
                first_ = old_ = code;
                put(uchar(code));
                needFirst_ = false;
            } else if (!expand(code, put)) {
                return false;
            }
        }
        return true;
    }

private:
    void reset()
    {
        size_ = minimum_ + 1;
        limit_ = 2 * clear_;
        next_ = clear_ + 2;
    }

    template <typename Put>
    bool expand(int code, Put&& put)
    {
        const int in = code;
        int sp = 0;
        if (code >= next_) {
            stack_[size_t(sp++)] = short(first_);
            code = old_;
        }
        while (code >= clear_ + 2) {
            if (code >= next_ || code == prefix_[size_t(code)] || sp >= int(stack_.size()) - 1)
                return false;
            stack_[size_t(sp++)] = suffix_[size_t(code)];
            code = prefix_[size_t(code)];
        }
        stack_[size_t(sp++)] = first_ = suffix_[size_t(code)];
        if (next_ < (1 << MostCodeBits)) {
            prefix_[size_t(next_)] = short(old_);
            suffix_[size_t(next_)] = short(first_);
            ++next_;
            if (next_ >= limit_ && limit_ < (1 << MostCodeBits)) {
                limit_ *= 2;
                ++size_;
            }
        }
        old_ = in;
        while (sp > 0)
            put(uchar(stack_[size_t(--sp)]));
        return true;
    }

    int minimum_, clear_;
    int size_ = 0, limit_ = 0, next_ = 0;
    quint32 accum_ = 0;
    int bits_ = 0;
    bool needFirst_ = true;
    int first_ = 0, old_ = 0;
    std::array<short, 1 << MostCodeBits> prefix_{}, suffix_{};
    std::array<short, 2 << MostCodeBits> stack_{};
};

} // namespace

Decoded loadGif(Input& in, QSize area, const PictureLimits& limits)
{
    const QString& name = in.name();
    uchar head[13];
    if (!in.read(head, sizeof head))
        headerCut(name);
    int screenWidth = int(le16(head + 6)), screenHeight = int(le16(head + 8));
    const bool globalMap = head[10] & 0x80;
    const int globalColours = 2 << (head[10] & 7);
    const int background = globalMap ? head[11] : -1;
    std::array<QRgb, 257> global{}, local{};
    auto readMap = [&](std::array<QRgb, 257>& map, int colours) {
        for (int i = 0; i < colours; ++i) {
            uchar rgb[3];
            if (!in.read(rgb, 3))
                headerCut(name);
            map[size_t(i)] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
        map[size_t(colours)] = Transparent;
    };
    if (globalMap)
        readMap(global, globalColours);

    // Extensions before the image: only the graphic control's transparent index counts.
    int transparent = -1;
    for (;;) {
        const int introducer = in.byte();
        if (introducer < 0)
            headerCut(name);
        if (introducer == ',')
            break;
        if (introducer == ';')
            throw loadFailure(name, QCoreApplication::translate("Picture", "it holds no image"));
        if (introducer != '!')
            corrupt(name, QCoreApplication::translate("Picture", "a block of an unknown kind"));
        const int label = in.byte();
        bool first = true;
        for (;;) {
            const int length = in.byte();
            uchar block[255];
            if (length < 0 || !in.read(block, length))
                headerCut(name);
            if (length == 0)
                break;
            if (label == 0xF9 && first && length >= 4)
                transparent = block[0] & 1 ? block[3] : -1;
            first = false;
        }
    }

    uchar descriptor[9];
    if (!in.read(descriptor, sizeof descriptor))
        headerCut(name);
    Frame f{};
    f.left = int(le16(descriptor));
    f.top = int(le16(descriptor + 2));
    f.width = int(le16(descriptor + 4));
    f.height = int(le16(descriptor + 6));
    // A screen of no size is the image's own, as far as it reaches.
    if (screenWidth <= 0)
        screenWidth = f.left + f.width;
    if (screenHeight <= 0)
        screenHeight = f.top + f.height;
    if (screenWidth <= 0 || screenHeight <= 0)
        throw loadFailure(name, QCoreApplication::translate("Picture", "it has no pixels"));
    checkDeclared(name, screenWidth, screenHeight, limits);
    // Every pixel of the frame is decoded, on the screen or off it.
    checkDeclared(name, f.width, f.height, limits);
    f.screenWidth = screenWidth;
    f.screenHeight = screenHeight;
    f.right = std::max(0, std::min(f.left + f.width, screenWidth) - 1);
    f.bottom = std::max(0, std::min(f.top + f.height, screenHeight) - 1);
    f.transparent = transparent;
    f.interlaced = descriptor[8] & 0x40;
    if (descriptor[8] & 0x80) {
        f.colours = 2 << (descriptor[8] & 7);
        readMap(local, f.colours);
        f.map = local.data();
    } else {
        f.colours = globalColours;
        f.map = globalMap ? global.data() : nullptr;
    }
    // An image that leaves part of the screen bare shows it in the transparent colour or the
    // background's.
    QRgb fill = 0;
    if (f.left || f.top || f.width < screenWidth || f.height < screenHeight) {
        if (transparent >= 0)
            fill = f.colour(transparent);
        else if (background >= 0)
            fill = f.colour(background);
    }

    const int minimum = in.byte();
    if (minimum < 0)
        headerCut(name);
    if (minimum > MostCodeBits)
        corrupt(name, QCoreApplication::translate("Picture", "codes of more than 12 bits"));

    const QSize size(screenWidth, screenHeight);
    BoxFilter filter(size, area, transparent >= 0, f.interlaced ? Order::Any : Order::TopDown, fill);
    Rows rows(f, filter, fill);
    Lzw lzw(minimum);
    const qint64 pixels = qint64(f.width) * f.height;
    qint64 decoded = 0;
    auto put = [&](uchar index) {
        if (decoded < pixels && !rows.done()) {
            rows.put(index);
            ++decoded;
        }
    };
    bool ended = false;
    while (decoded < pixels && !rows.done()) {
        const int length = in.byte();
        uchar block[255];
        if (length <= 0 || ended || !in.read(block, length))
            cut(name); // the data, or its codes, end before the last pixel
        checkStop(limits);
        for (int i = 0; i < length && decoded < pixels && !rows.done(); ++i)
            if (!lzw.feed(block[i], put, ended))
                corrupt(name, QCoreApplication::translate("Picture", "an LZW code out of sequence"));
    }
    return {filter.finish(), size};
}

} // namespace olvenna::decoding
