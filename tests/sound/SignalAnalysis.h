// tests/sound/SignalAnalysis.h: measurements the sound tests make on rendered audio.
#pragma once

#include <cstddef>
#include <vector>

namespace analysis {

// Frequency from the rising zero crossings of samples [begin, end), with the crossing
// positions interpolated linearly; 0 when fewer than two crossings. For clean periodic tones.
double zeroCrossingFrequency(const std::vector<float>& s, std::size_t begin, std::size_t end,
                             double rateHz);
// Amplitude of the component at hz in samples [begin, end): a Hann-windowed single-bin DFT,
// scaled so that a sine of amplitude a reads a.
double toneAmplitude(const std::vector<float>& s, std::size_t begin, std::size_t end, double hz,
                     double rateHz);
double rms(const std::vector<float>& s, std::size_t begin, std::size_t end);
double peak(const std::vector<float>& s, std::size_t begin, std::size_t end);
bool allFinite(const std::vector<float>& s);

double noteHz(double note);
// Distance in cents from expected.
double cents(double hz, double expectedHz);

}  // namespace analysis
