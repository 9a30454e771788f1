// bgmsynth SCORE OUT.wav: renders a score (see score.txt) into a seamlessly looping WAV file.
#include "score.h"
#include "synth.h"
#include "wav.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: bgmsynth SCORE OUT.wav\n";
        return 2;
    }
    try {
        Score score = readScore(argv[1]);
        Loop loop;
        try {
            loop = renderLoop(score);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string(argv[1]) + ": " + e.what());
        }
        writeWav(argv[2], loop.samples, loop.rate);
        // The mix level before normalising tells an author how far the voice gains are from full scale.
        std::printf("%s: %d bars, %zu samples, %.3f s at %d Hz, mono, peak %.1f dBFS (mix peak was %.1f dBFS)\n",
            argv[2], score.bars, loop.samples.size(), double(loop.samples.size()) / loop.rate, loop.rate, score.peakDb,
            20 * std::log10(loop.rawPeak));
    } catch (const std::bad_alloc&) {
        std::cerr << "bgmsynth: " << argv[1] << ": out of memory while rendering\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "bgmsynth: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
