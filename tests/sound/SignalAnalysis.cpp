// tests/sound/SignalAnalysis.cpp: zero crossings, single-bin DFT, level measures.
#include "SignalAnalysis.h"

#include <algorithm>
#include <cmath>

namespace analysis {

double zeroCrossingFrequency(const std::vector<float>& s, std::size_t begin, std::size_t end,
                             double rateHz) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        const double a = s[i - 1], b = s[i];
        if (a < 0.0 && b >= 0.0) {
            const double t = static_cast<double>(i - 1) + a / (a - b);
            if (crossings == 0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * rateHz / (last - first);
}

double toneAmplitude(const std::vector<float>& s, std::size_t begin, std::size_t end, double hz,
                     double rateHz) {
    const double n = static_cast<double>(end - begin);
    const double w = 2.0 * M_PI * hz / rateHz;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const double k = static_cast<double>(i - begin);
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * k / n);
        re += hann * s[i] * std::cos(w * k);
        im -= hann * s[i] * std::sin(w * k);
        windowSum += hann;
    }
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

double rms(const std::vector<float>& s, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(s[i]) * s[i];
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

double noteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double cents(double hz, double expectedHz) { return 1200.0 * std::log2(hz / expectedHz); }

}  // namespace analysis
