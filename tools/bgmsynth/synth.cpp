#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// A partial at `ratio` times the note's frequency; `decay` is the time in seconds to fall by a
// factor e, 0 for a partial that holds while the note does.
struct Partial {
    double ratio;
    double amp;
    double decay;
};

struct Timbre {
    std::vector<Partial> partials;
    double attack = 0.005; // s, raised-cosine rise
    double release = 0.1;  // s, time constant of the fall after the note ends
    double vibratoHz = 0;
    double vibratoDepth = 0; // relative frequency swing
    double vibratoDelay = 0; // s before the vibrato has grown in
    double breath = 0;       // level of the breath noise
    int copies = 1;          // slightly detuned copies, for a chorus
    double detuneCents = 0;
    double swellHz = 0; // slow swell of the level
    double swellDepth = 0;
};

Timbre timbreFor(Instrument instrument, double freq)
{
    Timbre t;
    switch (instrument) {
    case Instrument::Harp: {
        // Higher partials die sooner, low strings ring longer; a pluck near a fifth of the string
        // keeps the tone round.
        double ring = std::clamp(2.6 * std::pow(220.0 / freq, 0.4), 0.6, 4.0);
        for (int k = 1; k <= 12; ++k) {
            double stiff = k * std::sqrt(1 + 0.00015 * k * k);
            double amp = std::abs(std::sin(std::numbers::pi * k * 0.23)) / std::pow(k, 1.3);
            t.partials.push_back({stiff, amp, ring / (1 + 0.55 * std::pow(k - 1, 1.2))});
        }
        t.attack = 0.004;
        t.release = 0.35;
        break;
    }
    case Instrument::MusicBox: {
        double ring = std::clamp(1.5 * std::pow(523.0 / freq, 0.3), 0.5, 3.0);
        t.partials = {{1, 1, ring}, {2, 0.16, ring * 0.35}, {3, 0.05, ring * 0.2}, {5.43, 0.09, 0.07}};
        t.attack = 0.0015;
        t.release = 0.45;
        break;
    }
    case Instrument::Pad:
        for (int k = 1; k <= 7; ++k) {
            double roll = 1 / (1 + std::pow(k * freq / 900.0, 2));
            t.partials.push_back({double(k), roll / k, 0});
        }
        t.attack = 0.45;
        t.release = 0.4;
        t.copies = 3;
        t.detuneCents = 6;
        t.swellHz = 0.25;
        t.swellDepth = 0.12;
        break;
    case Instrument::Bass:
        t.partials = {{1, 1, 1.6}, {2, 0.4, 0.7}, {3, 0.15, 0.4}, {4, 0.06, 0.25}};
        t.attack = 0.008;
        t.release = 0.1;
        break;
    case Instrument::Flute:
        t.partials = {{1, 1, 0}, {2, 0.2, 0}, {3, 0.09, 0}, {4, 0.03, 0}};
        t.attack = 0.06;
        t.release = 0.09;
        t.vibratoHz = 5;
        t.vibratoDepth = 0.004;
        t.vibratoDelay = 0.3;
        t.breath = 0.035;
        break;
    }
    return t;
}

// A fixed generator, so that the same score always gives the same bytes.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next() // uniform in [-1, 1)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return double(state_ >> 11) / double(1ull << 52) - 1;
    }

private:
    std::uint64_t state_;
};

std::vector<double> renderNote(const Timbre& t, const Note& note, double seconds, int rate, Noise& noise)
{
    const double sr = rate;
    const std::size_t held = std::max<std::size_t>(1, std::size_t(std::lround(seconds * sr)));
    const std::size_t tail = std::size_t(std::ceil(7 * t.release * sr));
    const std::size_t fade = std::max<std::size_t>(1, tail / 10);
    std::vector<double> out(held + tail, 0.0);

    for (int c = 0; c < t.copies; ++c) {
        double cents = t.copies > 1 ? t.detuneCents * (2.0 * c / (t.copies - 1) - 1) : 0;
        double f = note.freq * std::pow(2.0, cents / 1200);
        for (const Partial& p : t.partials) {
            double pf = f * p.ratio;
            if (pf * (1 + t.vibratoDepth) >= 0.45 * sr)
                continue; // would fold back below the Nyquist limit
            double amp = p.amp / t.copies;
            double fall = p.decay > 0 ? std::exp(-1 / (p.decay * sr)) : 1;
            // Chorus copies start at scattered phases so that they do not beat in step.
            double phase = t.copies > 1 ? std::numbers::pi * (noise.next() + 1) : 0;
            if (t.vibratoDepth > 0) {
                for (std::size_t i = 0; i < out.size(); ++i) {
                    double time = double(i) / sr;
                    double grow = std::clamp((time - t.vibratoDelay) / 0.3, 0.0, 1.0);
                    double bend = 1 + t.vibratoDepth * grow * std::sin(twoPi * t.vibratoHz * time);
                    out[i] += amp * std::sin(phase);
                    phase += twoPi * pf * bend / sr;
                    if (phase > twoPi)
                        phase -= twoPi;
                    amp *= fall;
                }
            } else {
                // A steady pitch: turn a phasor by a fixed step instead of calling sin per sample.
                const double stepCos = std::cos(twoPi * pf / sr), stepSin = std::sin(twoPi * pf / sr);
                double re = std::cos(phase), im = std::sin(phase);
                for (std::size_t i = 0; i < out.size(); ++i) {
                    out[i] += amp * im;
                    const double nextRe = re * stepCos - im * stepSin;
                    im = re * stepSin + im * stepCos;
                    re = nextRe;
                    amp *= fall;
                }
            }
        }
    }

    if (t.breath > 0) {
        // Breath: noise through a one-pole low-pass, stronger in the first few milliseconds.
        double lp = 0;
        double k = 1 - std::exp(-twoPi * std::min(3 * note.freq, 0.4 * sr) / sr);
        for (std::size_t i = 0; i < out.size(); ++i) {
            lp += k * (noise.next() - lp);
            out[i] += t.breath * (1 + 4 * std::exp(-(double(i) / sr) / 0.03)) * lp;
        }
    }

    const double releaseFall = std::exp(-1 / (t.release * sr));
    double afterOff = 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double time = double(i) / sr;
        double env = time < t.attack ? 0.5 - 0.5 * std::cos(std::numbers::pi * time / t.attack) : 1;
        if (t.swellDepth > 0)
            env *= 1 - t.swellDepth * (0.5 - 0.5 * std::cos(twoPi * t.swellHz * time));
        if (i >= held)
            afterOff *= releaseFall;
        env *= afterOff;
        if (std::size_t left = out.size() - i; left <= fade)
            env *= 0.5 - 0.5 * std::cos(std::numbers::pi * double(left - 1) / double(fade)); // ends at zero
        out[i] *= env * note.velocity;
    }
    return out;
}

void addWrapped(std::vector<double>& loop, std::size_t start, const std::vector<double>& sound, double gain)
{
    if (gain == 0)
        return;
    const std::size_t n = loop.size();
    std::size_t at = start % n;
    for (double s : sound) {
        loop[at] += gain * s;
        if (++at == n)
            at = 0;
    }
}

class Reverb {
public:
    Reverb(int rate, double room, double damp)
    {
        // Mutually prime delays (in samples at 44.1 kHz) keep the echoes from lining up.
        static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int allpasses[] = {556, 441, 341, 225};
        double scale = rate / 44100.0;
        for (int d : combs)
            combs_.push_back({std::vector<double>(std::size_t(std::max(1.0, d * scale)), 0.0)});
        for (int d : allpasses)
            allpasses_.push_back({std::vector<double>(std::size_t(std::max(1.0, d * scale)), 0.0)});
        feedback_ = 0.7 + 0.28 * room;
        damp_ = 0.4 * damp;
        longestComb_ = combs_.back().buffer.size();
    }

    double process(double in)
    {
        double x = in * 0.02;
        double sum = 0;
        for (auto& c : combs_) {
            double out = c.buffer[c.at];
            c.store = out * (1 - damp_) + c.store * damp_;
            c.buffer[c.at] = x + c.store * feedback_;
            c.at = (c.at + 1) % c.buffer.size();
            sum += out;
        }
        for (auto& a : allpasses_) {
            double buffered = a.buffer[a.at];
            a.buffer[a.at] = sum + buffered * 0.5;
            a.at = (a.at + 1) % a.buffer.size();
            sum = buffered - sum;
        }
        return sum;
    }

    // Time for the tail to fall by 100 dB.
    double tailSeconds(int rate) const { return double(longestComb_) * std::log(1e-5) / std::log(feedback_) / rate; }

private:
    struct Line {
        std::vector<double> buffer;
        std::size_t at = 0;
        double store = 0;
    };
    std::vector<Line> combs_, allpasses_;
    double feedback_ = 0;
    double damp_ = 0;
    std::size_t longestComb_ = 0;
};

class Echo {
public:
    Echo(std::size_t delay, double feedback) : line_(std::max<std::size_t>(1, delay), 0.0), feedback_(feedback) {}
    double process(double in)
    {
        double out = line_[at_];
        line_[at_] = in + out * feedback_;
        at_ = (at_ + 1) % line_.size();
        return out;
    }
    double tailSeconds(int rate) const
    {
        return feedback_ > 0 ? double(line_.size()) * (1 + std::log(1e-5) / std::log(feedback_)) / rate
                             : double(line_.size()) / rate;
    }

private:
    std::vector<double> line_;
    std::size_t at_ = 0;
    double feedback_;
};

// The steady answer of an effect to the loop played forever: feed the loop through enough times for
// the tail of one pass to have died away, and keep the last pass.
template <class Effect>
std::vector<double> loopThrough(Effect effect, const std::vector<double>& in, int rate)
{
    const double loopSeconds = double(in.size()) / rate;
    const int passes = 1 + int(std::ceil(effect.tailSeconds(rate) / loopSeconds));
    std::vector<double> out(in.size());
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = effect.process(in[i]);
    return out;
}

} // namespace

Loop renderLoop(const Score& score)
{
    // Samples per beat may be fractional; note starts round to the nearest sample.
    const double spb = score.rate * 60.0 / score.tempo;
    const std::size_t length = std::size_t(std::lround(score.bars * score.meter * spb));
    std::vector<double> dry(length, 0.0), reverbIn(length, 0.0), echoIn(length, 0.0);

    for (std::size_t v = 0; v < score.voices.size(); ++v) {
        const Voice& voice = score.voices[v];
        Noise noise(v + 1);
        for (const Note& note : voice.notes) {
            Timbre t = timbreFor(voice.instrument, note.freq);
            auto sound = renderNote(t, note, note.beats * 60 / score.tempo, score.rate, noise);
            std::size_t start = std::size_t(std::lround(note.startBeat * spb));
            addWrapped(dry, start, sound, voice.gain);
            addWrapped(reverbIn, start, sound, voice.gain * voice.reverbSend);
            addWrapped(echoIn, start, sound, voice.gain * voice.echoSend);
        }
    }

    auto wet = loopThrough(Reverb(score.rate, score.reverbRoom, score.reverbDamp), reverbIn, score.rate);
    auto echoes
        = loopThrough(Echo(std::size_t(std::lround(score.echoBeats * spb)), score.echoFeedback), echoIn, score.rate);

    Loop loop;
    loop.rate = score.rate;
    loop.samples.resize(length);
    double mean = 0;
    for (std::size_t i = 0; i < length; ++i) {
        loop.samples[i] = dry[i] + wet[i] + echoes[i];
        mean += loop.samples[i];
    }
    mean /= double(length);
    double peak = 0;
    for (double& s : loop.samples) {
        s -= mean; // a constant shift keeps the loop whole
        peak = std::max(peak, std::abs(s));
    }
    if (peak < 1e-9)
        throw std::runtime_error("the score makes no sound");
    loop.rawPeak = peak;
    const double scale = std::pow(10.0, score.peakDb / 20) / peak;
    for (double& s : loop.samples)
        s *= scale;
    return loop;
}
