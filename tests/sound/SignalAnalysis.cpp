// tests/sound/SignalAnalysis.cpp: zero crossings, single-bin DFT, level measures.
#include "SignalAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace analysis {

// Counts rising crossings, where one sample is below zero and the next is at or above it. It
// returns (crossings - 1) periods divided by the time from the first crossing to the last. For
// example, at 48000 Hz a 440 Hz tone crosses about every 109.09 samples, so 11 crossings spanning
// 1090.9 samples give 10 * 48000 / 1090.9 = 440 Hz.
double zeroCrossingFrequency(const std::vector<float>& s, std::size_t begin, std::size_t end, double rateHz) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        const double a = s[i - 1], b = s[i];
        if (a < 0.0 && b >= 0.0) {
            // This is where the straight line from a to b meets zero. For a = -0.2 and b = 0.6
            // that is 0.2 / 0.8 = 0.25 of a sample past i - 1.
            const double t = static_cast<double>(i - 1) + a / (a - b);
            if (crossings == 0) first = t;
            last = t;
            ++crossings;
        }
    }
    // With one crossing or none there is no whole period to measure.
    if (crossings < 2) return 0.0;
    return (crossings - 1) * rateHz / (last - first);
}

// Correlates the windowed samples with a complex exponential at exactly hz, not at an FFT bin. A
// sine of amplitude a then gives a magnitude of a/2 times the window sum, so doubling and dividing
// by that sum reads a, as long as hz is well clear of 0 and Nyquist.
double toneAmplitude(const std::vector<float>& s, std::size_t begin, std::size_t end, double hz, double rateHz) {
    const double n = static_cast<double>(end - begin);
    const double w = 2.0 * M_PI * hz / rateHz;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const double k = static_cast<double>(i - begin);
        // Divides by n, not n - 1, so the window does not fall back to zero at the last sample.
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * k / n);
        re += hann * s[i] * std::cos(w * k);
        im -= hann * s[i] * std::sin(w * k);
        windowSum += hann;
    }
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

namespace {

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x) {
    // Each term is the one before times (x / 2k)^2. The loop stops once a term adds less than
    // 1e-17 of the sum, or after 59 terms.
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

}  // namespace

NonHarmonic strongestNonHarmonic(const std::vector<float>& s, std::size_t begin, std::size_t end, double fundamentalHz,
                                 double rateHz, double topHz) {
    constexpr double kBeta = 24.0;     // Kaiser window: main lobe +-7.8 bins
    constexpr double kGuardHz = 25.0;  // around each harmonic and DC
    const std::size_t n = end - begin;
    std::size_t size = 1;
    while (size < n + n / 2) size *= 2;  // zero-padded: at least 1.5 points per bin
    std::vector<double> in(size, 0.0);
    const double norm = besselI0(kBeta);
    for (std::size_t i = 0; i < n; ++i) {
        // t runs from -1 at the first sample to 1 at the last, so the window is 1 at the centre
        // and 1 / I0(beta) at both ends. This needs n of at least 2.
        const double t = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        in[i] = s[begin + i] * besselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - t * t))) / norm;
    }
    // A real-to-complex transform of size points gives size/2 + 1 bins, from DC up to Nyquist.
    std::vector<std::complex<double>> out(size / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(size), in.data(),
                                          reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);

    // At 44100 / 131072 this is about 0.34 Hz per bin, so the 25 Hz guard covers about 74 bins on
    // each side.
    const double binHz = rateHz / static_cast<double>(size);
    double fundamental = 0.0;
    // These values stay as they are when nothing qualifies or no energy is found at the
    // fundamental.
    NonHarmonic strongest{-1000.0, 0.0};
    double strongestLevel = 0.0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        const double hz = static_cast<double>(k) * binHz;
        const double level = std::abs(out[k]);
        // The reference is the largest magnitude within 25 Hz of the fundamental. It is taken
        // before the band test below.
        if (std::fabs(hz - fundamentalHz) < kGuardHz) fundamental = std::max(fundamental, level);
        if (hz < kGuardHz || hz > topHz) continue;
        // For a fundamental of 1046.5 Hz, a bin at 20000 Hz rounds to 19 x 1046.5 = 19883.5 Hz.
        // That is 116.5 Hz away, so the bin counts. Bins that round to the zero multiple are not
        // excluded here.
        const double harmonic = std::round(hz / fundamentalHz) * fundamentalHz;
        if (harmonic > 0.0 && std::fabs(hz - harmonic) < kGuardHz) continue;
        if (level > strongestLevel) {
            strongestLevel = level;
            strongest.hz = hz;
        }
    }
    // For example, a peak 1/300 of the fundamental gives -49.5 dB.
    if (fundamental > 0.0 && strongestLevel > 0.0) strongest.levelDb = 20.0 * std::log10(strongestLevel / fundamental);
    return strongest;
}

double rms(const std::vector<float>& s, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(s[i]) * s[i];
    // Returns 0 for an empty range instead of dividing by zero.
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

double peak(const std::vector<float>& s, std::size_t begin, std::size_t end) {
    double p = 0.0;
    for (std::size_t i = begin; i < end; ++i) p = std::max(p, static_cast<double>(std::fabs(s[i])));
    return p;
}

bool allFinite(const std::vector<float>& s) {
    return std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); });
}

double noteHz(double note) {
    // Note 69 is 440 Hz, with 12 notes to the octave, so note 84 is 440 * 2^(15/12) = 1046.5 Hz.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double cents(double hz, double expectedHz) {
    // There are 1200 cents to the octave. For example, 441 Hz against 440 Hz is about +3.93 cents.
    return 1200.0 * std::log2(hz / expectedHz);
}

}  // namespace analysis
