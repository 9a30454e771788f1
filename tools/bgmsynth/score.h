// The score: a small text format read into voices of timed notes (the format is described at the
// top of score.txt).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

enum class Instrument { Harp, MusicBox, Pad, Bass, Flute };

struct Note {
    double startBeat = 0;
    double beats = 0;
    double freq = 0;     // Hz
    double velocity = 1; // 0..1
};

struct Voice {
    std::string name;
    Instrument instrument = Instrument::Harp;
    double gain = 1;
    double reverbSend = 0;
    double echoSend = 0;
    std::vector<Note> notes;
    double lengthBeats = 0;
};

struct Score {
    double tempo = 0; // beats (quarter notes) per minute
    int meter = 0;    // beats per bar
    int rate = 22050;
    double peakDb = -3;
    double reverbRoom = 0.7; // 0..1
    double reverbDamp = 0.5; // 0..1
    double echoBeats = 0.75;
    double echoFeedback = 0.3;
    std::vector<Voice> voices;
    int bars = 0;
};

// Every fault in a score: the message names the file, the line and what is wrong.
class ScoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Score parseScore(const std::string& text, const std::string& fileName);
Score readScore(const std::string& path);
