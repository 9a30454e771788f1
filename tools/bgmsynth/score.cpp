/*
 * Turns score text into a Score, or throws a ScoreError at the first fault. readScore checks and
 * loads the file, parseScore deals with the encoding, and a Parser then goes through the text line
 * by line. Settings and voices come first; from the first music line on, only music and macros are
 * accepted, so notes can be checked against a fixed tempo, meter and rate. Music tokens are
 * expanded from macros, then move a per-voice position forward and append notes. Checks that need
 * the whole score, such as equal voice lengths, wait until the last line is read.
 */
#include "score.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// 1 << 20 is 1,048,576 bytes; readScore compares the file's size with it before loading any text.
constexpr std::uintmax_t maxScoreBytes = 1 << 20;
constexpr double maxSeconds = 120;
// Rendering time grows with the total sounding time of all notes; each note also rings on for a
// few seconds after it ends.
constexpr double maxNoteSeconds = 8000;
constexpr double ringSeconds = 3;
// Counted while parsing, so a score that expands into huge numbers of notes stops early. The limit
// on sounding time is applied only in finish(), when all notes are already stored.
constexpr std::size_t maxNotes = 100000;
constexpr int maxMacroDepth = 16;
// Absorbs the rounding of fractions. Three durations of 0.3333333333 add up to 0.9999999999, which
// is 1e-10 short and accepted as one beat; three of 0.333 are 0.001 short and are not.
constexpr double beatTolerance = 1e-9;

// Where one voice stands in its music. It outlives the line, so a voice can be written over
// several lines with other voices in between, and its position, duration, velocity and open tie
// carry on.
struct VoiceState {
    double pos = 0;
    double barStart = 0;
    int bar = 1;
    // The duration for a note or rest that gives none: after "C4/2", a plain "D4" also lasts 2
    // beats.
    double lastBeats = 1;
    double velocity = 0.8;
    bool tiePending = false;
    // Indices into the voice's notes, not pointers, because that vector moves its contents as it
    // grows.
    std::vector<std::size_t> tiedNotes;
    int lastLine = 0;
};

// Good for one run() only: the result is moved out of it, and the line number and voice states are
// not reset.
class Parser {
public:
    Parser(const std::string& text, const std::string& fileName) : text_(text), file_(fileName) {}

    Score run()
    {
        std::istringstream in(text_);
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            if (auto hash = raw.find('#'); hash != std::string::npos)
                raw.erase(hash);
            // Extraction splits on any white space, so the carriage return left by Windows line
            // ends vanishes here.
            std::istringstream words(raw);
            std::vector<std::string> tokens;
            for (std::string w; words >> w;)
                tokens.push_back(w);
            if (!tokens.empty())
                parseLine(tokens);
        }
        finish();
        return std::move(score_);
    }

private:
    // Throws, so callers rely on it not returning and go on as if the check had passed. The line
    // reported is line_, which finish() sets back on purpose.
    [[noreturn]] void fail(const std::string& message) const
    {
        throw ScoreError(file_ + ":" + std::to_string(line_) + ": " + message);
    }

    double number(const std::string& token, const std::string& what, double lo, double hi) const
    {
        double value = 0;
        const char* end = token.data() + token.size();
        auto [ptr, ec] = std::from_chars(token.data(), end, value);
        // The whole token must be used up, so "12x" is refused. from_chars also reads "inf" and
        // "nan", and a NaN would slip through both range comparisons below, hence isfinite.
        if (ec != std::errc() || ptr != end || !std::isfinite(value))
            fail(what + " '" + token + "' is not a number");
        if (value < lo || value > hi) {
            std::ostringstream msg;
            msg << what << " " << token << " is out of range (" << lo << " to " << hi << ")";
            fail(msg.str());
        }
        return value;
    }

    double wholeNumber(const std::string& token, const std::string& what, double lo, double hi) const
    {
        double value = number(token, what, lo, hi);
        if (value != std::floor(value))
            fail(what + " " + token + " must be a whole number");
        return value;
    }

    void parseLine(const std::vector<std::string>& t)
    {
        const std::string& head = t[0];
        // The colon must be joined to the name. This test comes before the keywords, so a voice
        // may even be called "tempo": its lines start with "tempo:".
        if (head.size() > 1 && head.back() == ':') {
            parseMusic(head.substr(0, head.size() - 1), {t.begin() + 1, t.end()});
            return;
        }
        // Handled ahead of the musicStarted_ check, so macros can also be defined between music
        // lines. A macro must exist by the time it is used, but its tokens are not looked at
        // before then.
        if (head == "define") {
            if (t.size() < 3)
                fail("'define' needs a name and at least one token");
            if (!validName(t[1]))
                fail("macro name '" + t[1] + "' must be letters, digits and '_'");
            if (!macros_.emplace(t[1], std::vector<std::string>(t.begin() + 2, t.end())).second)
                fail("macro '" + t[1] + "' is defined twice");
            return;
        }
        // Notes already parsed were checked with the current tempo, meter and rate, and parseMusic
        // holds references into the voices, so neither may change once music has begun.
        if (musicStarted_)
            fail("'" + head + "' must come before the first music line");
        if (head == "tempo") {
            needArgs(t, 1);
            score_.tempo = number(t[1], "tempo", 20, 300);
        } else if (head == "meter") {
            needArgs(t, 1);
            score_.meter = static_cast<int>(wholeNumber(t[1], "meter", 1, 16));
        } else if (head == "rate") {
            needArgs(t, 1);
            score_.rate = static_cast<int>(wholeNumber(t[1], "rate", 8000, 48000));
        } else if (head == "peak") {
            needArgs(t, 1);
            score_.peakDb = number(t[1], "peak", -40, -0.1);
        } else if (head == "reverb") {
            for (auto& [key, value] : options(t, 1)) {
                if (key == "room")
                    score_.reverbRoom = number(value, "reverb room", 0, 1);
                else if (key == "damp")
                    score_.reverbDamp = number(value, "reverb damp", 0, 1);
                else
                    fail("unknown reverb setting '" + key + "' (room, damp)");
            }
        } else if (head == "echo") {
            for (auto& [key, value] : options(t, 1)) {
                if (key == "beats")
                    score_.echoBeats = number(value, "echo beats", 0.0625, 16);
                else if (key == "feedback")
                    score_.echoFeedback = number(value, "echo feedback", 0, 0.9);
                else
                    fail("unknown echo setting '" + key + "' (beats, feedback)");
            }
        } else if (head == "voice") {
            parseVoice(t);
        } else {
            fail("unknown line '" + head + "' (tempo, meter, rate, peak, reverb, echo, voice, define, or NAME: notes)");
        }
    }

    void needArgs(const std::vector<std::string>& t, std::size_t n) const
    {
        if (t.size() != n + 1)
            fail("'" + t[0] + "' takes " + std::to_string(n) + " value");
    }

    std::vector<std::pair<std::string, std::string>> options(const std::vector<std::string>& t, std::size_t from) const
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (std::size_t i = from; i < t.size(); ++i) {
            // Splits at the first '=' and wants text on both sides. In "gain=1=2" the value is
            // "1=2", which number() then refuses.
            auto eq = t[i].find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == t[i].size())
                fail("'" + t[i] + "' should be NAME=VALUE");
            out.emplace_back(t[i].substr(0, eq), t[i].substr(eq + 1));
        }
        return out;
    }

    static bool validName(const std::string& name)
    {
        return !name.empty()
            && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    }

    void parseVoice(const std::vector<std::string>& t)
    {
        if (t.size() < 3)
            fail("'voice' needs a name and an instrument");
        Voice v;
        v.name = t[1];
        if (!validName(v.name))
            fail("voice name '" + v.name + "' must be letters, digits and '_'");
        if (voiceIndex(v.name) >= 0)
            fail("voice '" + v.name + "' is declared twice");
        static const std::map<std::string, Instrument> instruments
            = {{"harp", Instrument::Harp}, {"musicbox", Instrument::MusicBox}, {"pad", Instrument::Pad},
                {"bass", Instrument::Bass}, {"flute", Instrument::Flute}};
        auto it = instruments.find(t[2]);
        if (it == instruments.end())
            fail("unknown instrument '" + t[2] + "' (harp, musicbox, pad, bass, flute)");
        v.instrument = it->second;
        for (auto& [key, value] : options(t, 3)) {
            if (key == "gain")
                v.gain = number(value, "gain", 0, 4);
            else if (key == "reverb")
                v.reverbSend = number(value, "reverb send", 0, 1);
            else if (key == "echo")
                v.echoSend = number(value, "echo send", 0, 1);
            else
                fail("unknown voice setting '" + key + "' (gain, reverb, echo)");
        }
        score_.voices.push_back(std::move(v));
        // states_ grows in step with score_.voices: the same index must name the same voice in
        // both.
        states_.emplace_back();
    }

    int voiceIndex(const std::string& name) const
    {
        for (std::size_t i = 0; i < score_.voices.size(); ++i)
            if (score_.voices[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    void parseMusic(const std::string& name, const std::vector<std::string>& tokens)
    {
        if (!musicStarted_) {
            // Zero means not set yet, as the accepted ranges for tempo and meter start above it.
            // Later code divides by both.
            if (score_.tempo == 0)
                fail("'tempo' must come before the first music line");
            if (score_.meter == 0)
                fail("'meter' must come before the first music line");
            musicStarted_ = true;
        }
        int index = voiceIndex(name);
        if (index < 0)
            fail("no voice named '" + name + "' (declare it with 'voice')");
        Voice& voice = score_.voices[static_cast<std::size_t>(index)];
        VoiceState& state = states_[static_cast<std::size_t>(index)];
        state.lastLine = line_;
        for (const auto& token : tokens)
            musicToken(voice, state, token, 0);
    }

    void musicToken(Voice& voice, VoiceState& st, const std::string& token, int depth)
    {
        if (token[0] == '$') {
            // Expansion works at depths 0 to 15. A macro that uses itself reaches depth 16 and is
            // refused here instead of recursing until the stack runs out.
            if (depth >= maxMacroDepth)
                fail("macros nest too deep at '" + token + "' (does one use itself?)");
            auto it = macros_.find(token.substr(1));
            if (it == macros_.end())
                fail("no macro named '" + token.substr(1) + "'");
            for (const auto& inner : it->second)
                musicToken(voice, st, inner, depth + 1);
            return;
        }
        if (token == "|") {
            double held = st.pos - st.barStart;
            // A bar line with nothing before it is accepted and not counted, so a line may open
            // with "|". Otherwise the bar must be full: with meter 4, notes adding up to 3 beats
            // are refused.
            if (held > beatTolerance && std::abs(held - score_.meter) > beatTolerance) {
                std::ostringstream msg;
                msg << "voice '" << voice.name << "', bar " << st.bar << " holds " << held << " beats; a bar holds "
                    << score_.meter;
                fail(msg.str());
            }
            if (held > beatTolerance)
                ++st.bar;
            // Starts the next bar at the true position, so rounding errors do not build up from
            // bar to bar in this check.
            st.barStart = st.pos;
            return;
        }
        if (token[0] == '@') {
            // Holds for the voice's later notes, across bars and lines, until the next '@'.
            st.velocity = number(token.substr(1), "velocity", 0, 1);
            return;
        }
        noteToken(voice, st, token);
    }

    double pitch(const std::string& p) const
    {
        static const int semis[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
        if (p.size() < 2 || p[0] < 'A' || p[0] > 'G')
            fail("'" + p + "' is not a pitch (like C4, F#5, Bb3, or r for a rest)");
        int semi = semis[p[0] - 'A'];
        std::size_t i = 1;
        if (p[i] == '#' || p[i] == 'b')
            semi += p[i++] == '#' ? 1 : -1;
        if (i + 1 != p.size() || p[i] < '0' || p[i] > '8')
            fail("'" + p + "' is not a pitch (octave 0 to 8 after the letter, like C4)");
        // Numbers pitches as MIDI does, with C4 as 60 and A4 as 69. The octave belongs to the
        // letter, not the sounding note: Cb4 is 60 - 1 = 59, the same as B3.
        int midi = 12 * (p[i] - '0' + 1) + semi;
        // Equal temperament from A4 = 440 Hz: 12 steps up double the frequency, so A5 (81) gives
        // 880.
        double freq = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        // Stays below half the sample rate, above which a tone cannot be represented. At rate 8000
        // the limit is 3200 Hz: G7 (about 3136) passes, Ab7 (about 3322) does not.
        if (freq > 0.4 * score_.rate)
            fail("pitch " + p + " is too high for the rate " + std::to_string(score_.rate));
        return freq;
    }

    void noteToken(Voice& voice, VoiceState& st, std::string token)
    {
        bool tie = !token.empty() && token.back() == '~';
        if (tie)
            token.pop_back();
        double beats = st.lastBeats;
        if (auto slash = token.find('/'); slash != std::string::npos) {
            beats = number(token.substr(slash + 1), "duration", 1.0 / 64, 64);
            token.erase(slash);
        }
        // Rests set this too, so after "r/2" a note without a duration lasts 2 beats.
        st.lastBeats = beats;
        if (token.empty())
            fail("a note needs a pitch before its duration");

        if (token == "r") {
            if (tie)
                fail("a rest cannot be tied");
            if (st.tiePending)
                fail("a tie leads into a rest");
        } else {
            std::vector<double> freqs;
            std::size_t from = 0;
            while (true) {
                auto plus = token.find('+', from);
                // For the last pitch `plus` is npos, and substr cuts the oversized length down to
                // the end of the token.
                freqs.push_back(pitch(token.substr(from, plus - from)));
                if (plus == std::string::npos)
                    break;
                from = plus + 1;
            }
            if (st.tiePending) {
                bool same = freqs.size() == st.tiedNotes.size();
                // An exact comparison works because equal pitches go through the same calculation.
                // Chords are compared in written order, so "C4+E4~" does not tie to "E4+C4".
                for (std::size_t k = 0; same && k < freqs.size(); ++k)
                    same = voice.notes[st.tiedNotes[k]].freq == freqs[k];
                if (!same)
                    fail("a tie joins '" + token + "' to a different note");
                // A tie lengthens the notes already stored and adds none: in "C4/4~ | C4/2" one
                // note ends up with 6 beats and keeps its first velocity. tiedNotes is left as it
                // is, so a chain of ties goes on extending the same notes.
                for (auto n : st.tiedNotes)
                    voice.notes[n].beats += beats;
            } else {
                st.tiedNotes.clear();
                for (double f : freqs) {
                    if (++noteCount_ > maxNotes)
                        fail("too many notes (more than " + std::to_string(maxNotes) + ")");
                    st.tiedNotes.push_back(voice.notes.size());
                    // The notes of a chord share one start, since the position moves on only after
                    // the whole token.
                    voice.notes.push_back({st.pos, beats, f, st.velocity});
                }
            }
        }
        st.tiePending = tie;
        st.pos += beats;
        // Checked after each note or rest, so a runaway voice stops at once. At tempo 60 the limit
        // is 120 beats.
        if (st.pos * 60 / score_.tempo > maxSeconds)
            fail("voice '" + voice.name + "' runs longer than " + std::to_string(int(maxSeconds)) + " s");
    }

    void finish()
    {
        if (score_.tempo == 0)
            fail("no 'tempo' line");
        if (score_.voices.empty())
            fail("no 'voice' line");
        // -1 marks that no voice has set the length yet; 0 would not do, as a voice without music
        // has that length.
        double length = -1;
        std::string first;
        for (std::size_t i = 0; i < score_.voices.size(); ++i) {
            Voice& v = score_.voices[i];
            VoiceState& st = states_[i];
            // Errors about a voice should point at its own last music line, not at the end of the
            // file.
            line_ = st.lastLine;
            if (st.tiePending)
                fail("voice '" + v.name + "' ends on a tie that leads nowhere");
            double held = st.pos - st.barStart;
            // Only a "|" clears the held beats, so the last bar needs its closing bar line even
            // when it is full.
            if (held > beatTolerance) {
                std::ostringstream msg;
                msg << "voice '" << v.name << "' ends inside bar " << st.bar << " (" << held << " of " << score_.meter
                    << " beats)";
                fail(msg.str());
            }
            v.lengthBeats = st.pos;
            if (length < 0) {
                length = st.pos;
                first = v.name;
            } else if (std::abs(length - st.pos) > beatTolerance) {
                // With meter 4, voices of 16 and 12 beats are reported as 4 and 3 bars. Lengths
                // must match because all voices share one loop.
                std::ostringstream msg;
                msg << "voice '" << v.name << "' lasts " << st.pos / score_.meter << " bars but voice '" << first
                    << "' lasts " << length / score_.meter;
                fail(msg.str());
            }
        }
        if (length < beatTolerance)
            fail("the score holds no bars");
        double noteSeconds = 0;
        // Adds up notes that sound together separately, as each costs rendering time. At tempo 120
        // a note of 2 beats counts 1 + 3 = 4 seconds, so 2000 of them just fit.
        for (const Voice& v : score_.voices)
            for (const Note& n : v.notes)
                noteSeconds += n.beats * 60 / score_.tempo + ringSeconds;
        if (noteSeconds > maxNoteSeconds)
            fail("the notes sound for " + std::to_string(std::lround(noteSeconds)) + " s in all, at most "
                + std::to_string(std::lround(maxNoteSeconds)) + " s can be rendered");
        // Rounded because the length may be off by tiny fractions of a beat; a plain cast could
        // turn 3.9999999 bars into 3.
        score_.bars = static_cast<int>(std::lround(length / score_.meter));
    }

    // A reference, so the text must outlive the parser. parseScore meets this even with a
    // temporary substr, which lasts until run() has returned.
    const std::string& text_;
    std::string file_;
    int line_ = 0;
    Score score_;
    std::vector<VoiceState> states_;
    std::map<std::string, std::vector<std::string>> macros_;
    bool musicStarted_ = false;
    std::size_t noteCount_ = 0;
};

} // namespace

Score parseScore(const std::string& text, const std::string& fileName)
{
    if (text.find('\0') != std::string::npos)
        throw ScoreError(fileName + ": holds binary data, not a score text");
    // Editors on some systems put a byte-order mark in front of UTF-8 text.
    if (text.starts_with("\xEF\xBB\xBF"))
        return Parser(text.substr(3), fileName).run();
    return Parser(text, fileName).run();
}

Score readScore(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        throw ScoreError(path + ": cannot open the score: no such file");
    // Folders, pipes and devices are refused before opening, as reading a pipe could wait forever
    // and a device may have no end.
    if (!fs::is_regular_file(status))
        throw ScoreError(path + ": cannot open the score: not a regular file");
    auto size = fs::file_size(path, ec);
    // If the size cannot be found out, this check is passed over and the attempt to open and read
    // decides.
    if (!ec && size > maxScoreBytes)
        throw ScoreError(path + ": the score is too large (" + std::to_string(size) + " bytes; at most "
            + std::to_string(maxScoreBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScoreError(path + ": cannot open the score: " + std::strerror(errno));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ScoreError(path + ": cannot read the score: " + std::strerror(errno));
    return parseScore(text, path);
}
