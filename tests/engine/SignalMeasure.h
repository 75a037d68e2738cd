// Measurements the engine tests take on rendered audio: single-bin DFT amplitude, power, and
// frequency from zero crossings.
#pragma once

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace measure {

constexpr double kPi = 3.14159265358979323846;

// Amplitude of the sinusoid at hz in s (a single DFT bin, no window: give whole periods).
inline double amplitudeAt(const std::vector<float>& s, double hz, double rate) {
    double re = 0.0, im = 0.0;
    const double w = 2.0 * kPi * hz / rate;
    for (size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(w * static_cast<double>(i));
        im -= s[i] * std::sin(w * static_cast<double>(i));
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(s.size());
}

inline double mean(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s) sum += v;
    return sum / static_cast<double>(s.size());
}

// Mean square around the mean.
inline double acPower(const std::vector<float>& s) {
    const double m = mean(s);
    double sum = 0.0;
    for (float v : s) sum += (v - m) * (v - m);
    return sum / static_cast<double>(s.size());
}

inline double dB(double ratio) {
    return 20.0 * std::log10(ratio);
}

// Frequency from the rising zero crossings (linearly interpolated), fitted by least squares
// over all of them so the interpolation error of single crossings averages out.
inline double zeroCrossingHz(const std::vector<float>& s, double rate) {
    std::vector<double> t;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) t.push_back(static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
    const double n = static_cast<double>(t.size());
    if (n < 2) return 0.0;
    double meanIndex = (n - 1) / 2, meanTime = 0.0;
    for (double x : t) meanTime += x / n;
    double num = 0.0, den = 0.0;
    for (size_t k = 0; k < t.size(); ++k) {
        num += (k - meanIndex) * (t[k] - meanTime);
        den += (k - meanIndex) * (k - meanIndex);
    }
    return rate / (num / den);  // samples per period -> Hz
}

// Power per bin 0..N/2 of s (N a power of two) under a 4-term Blackman-Harris window, whose
// leakage stays below -92 dB outside +-4 bins of a component.
inline std::vector<double> powerSpectrum(const std::vector<float>& s) {
    const size_t n = s.size();
    std::vector<double> re(n), im(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double x = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
        re[i] = s[i] * (0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x));
    }
    for (size_t i = 1, j = 0; i < n; ++i) {  // bit reversal
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double a = -2.0 * kPi / static_cast<double>(len);
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k) {
                const double wr = std::cos(a * k), wi = std::sin(a * k);
                const size_t u = i + k, v = u + len / 2;
                const double xr = re[v] * wr - im[v] * wi, xi = re[v] * wi + im[v] * wr;
                re[v] = re[u] - xr;
                im[v] = im[u] - xi;
                re[u] += xr;
                im[u] += xi;
            }
    }
    std::vector<double> p(n / 2 + 1);
    for (size_t k = 0; k < p.size(); ++k) p[k] = re[k] * re[k] + im[k] * im[k];
    return p;
}

// Splits a spectrum below maxHz into the harmonics of the fundamental at bin f0Bin (each
// +-5 bins wide) and everything else, leaving out DC. Levels relative to the fundamental.
struct HarmonicSplit {
    double otherDb;         // all non-harmonic power
    double worstOtherDb;    // the largest non-harmonic bin
    double otherToTotalDb;  // all non-harmonic power against all power below maxHz (no DC)
};
inline HarmonicSplit splitHarmonics(const std::vector<double>& p, double f0Bin, double binHz, double maxHz) {
    const int halfWidth = 5;
    const size_t top = std::min(p.size(), static_cast<size_t>(maxHz / binHz));
    std::vector<bool> harmonic(p.size(), false);
    for (int k = 0; k * f0Bin < top + halfWidth; ++k) {
        const long c = std::lround(k * f0Bin);
        for (long b = c - halfWidth; b <= c + halfWidth; ++b)
            if (b >= 0 && b < static_cast<long>(p.size())) harmonic[static_cast<size_t>(b)] = true;
    }
    double fundamental = 0.0, other = 0.0, worst = 0.0, total = 0.0;
    for (size_t b = static_cast<size_t>(halfWidth) + 1; b < top; ++b) total += p[b];
    const long f0 = std::lround(f0Bin);
    for (long b = f0 - halfWidth; b <= f0 + halfWidth; ++b) fundamental += p[static_cast<size_t>(b)];
    for (size_t b = 0; b < top; ++b)
        if (!harmonic[b]) {
            other += p[b];
            worst = std::max(worst, p[b]);
        }
    // The window spreads a pure component over about 4 bins; the peak bin of the fundamental
    // holds the share below, so single bins compare with it.
    double peak = 0.0;
    for (long b = f0 - halfWidth; b <= f0 + halfWidth; ++b) peak = std::max(peak, p[static_cast<size_t>(b)]);
    return {10.0 * std::log10(std::max(other, 1e-300) / fundamental), 10.0 * std::log10(std::max(worst, 1e-300) / peak),
            10.0 * std::log10(std::max(other, 1e-300) / total)};
}

}  // namespace measure
