// tests/sound/SignalAnalysis.h: measurements the sound tests make on rendered audio.
#pragma once

#include <cstddef>
#include <vector>

namespace analysis {

// Frequency from the rising zero crossings of samples [begin, end), with the crossing
// positions interpolated linearly; 0 when fewer than two crossings. For clean periodic tones.
double zeroCrossingFrequency(const std::vector<float>& s, std::size_t begin, std::size_t end, double rateHz);
// Amplitude of the component at hz in samples [begin, end): a Hann-windowed single-bin DFT,
// scaled so that a sine of amplitude a reads a.
double toneAmplitude(const std::vector<float>& s, std::size_t begin, std::size_t end, double hz, double rateHz);
// The strongest component of samples [begin, end) between 20 Hz and topHz that is not within
// 25 Hz of a multiple of fundamentalHz, in dB relative to the fundamental. A Kaiser window
// (sidelobes below -150 dB) and a zero-padded FFT, so components 120 dB down still show.
struct NonHarmonic {
    double levelDb = 0.0;  // relative to the fundamental
    double hz = 0.0;
};
NonHarmonic strongestNonHarmonic(const std::vector<float>& s, std::size_t begin, std::size_t end, double fundamentalHz,
                                 double rateHz, double topHz = 20000.0);
double rms(const std::vector<float>& s, std::size_t begin, std::size_t end);
double peak(const std::vector<float>& s, std::size_t begin, std::size_t end);
bool allFinite(const std::vector<float>& s);

double noteHz(double note);
// Distance in cents from expected.
double cents(double hz, double expectedHz);

}  // namespace analysis
