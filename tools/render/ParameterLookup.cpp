// tools/render/ParameterLookup.cpp: name lookup and the search from shown to normalized values.
#include "tools/render/ParameterLookup.h"

#include "tools/render/RenderError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kGridSteps = 1000;  // fine enough to meet every entry of a switch or list
constexpr int kBisections = 32;   // below float resolution near 1

// Each byte is lowered by itself, for case-insensitive name and text matches.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A display text as a number: a leading number, optionally followed by a unit ("-3.5 dB").
bool numberIn(const std::string& text, double& value, int* decimals = nullptr) {
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) return false;
    // After the number only spaces, letters and '%' may follow, so "-3.5 dB" and "50%" parse while
    // "1/2" and "3-4" do not.
    for (const char* p = end; *p; ++p) {
        if (!std::isspace(static_cast<unsigned char>(*p)) && !std::isalpha(static_cast<unsigned char>(*p)) && *p != '%')
            return false;
    }
    if (decimals) {
        // Decimals counts digits after a dot inside the parsed number: "-3.50 dB" gives 2, "12 Hz"
        // gives 0.
        const char* dot = std::find(begin, static_cast<const char*>(end), '.');
        *decimals = dot < end ? static_cast<int>(end - dot - 1) : 0;
    }
    return true;
}

// The lowest x in [lo, hi] where rising(x) holds, for a predicate false below some point and
// true above it.
float firstTrue(float lo, float hi, const std::function<bool(float)>& rising) {
    // Thirty-two halvings narrow [0, 1] to about 2^-32; returning hi keeps the result on the true
    // side, and if the predicate never holds it stays at hi.
    for (int i = 0; i < kBisections; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (rising(mid)) hi = mid;
        else lo = mid;
    }
    return hi;
}

}  // namespace

ParameterLookup::ParameterLookup(PluginHost& host) : host(host) {
    // Names are read once here; indexOf searches only this cached list.
    for (int i = 0; i < host.numParams(); ++i) parameterNames.push_back(host.parameterName(i));
}

// An exact match wins over a case-insensitive one, and the first of duplicate names is taken.
int ParameterLookup::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < parameterNames.size(); ++i) {
        if (parameterNames[i] == name) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < parameterNames.size(); ++i) {
        if (lower(parameterNames[i]) == lower(name)) return static_cast<int>(i);
    }
    return -1;
}

float ParameterLookup::normalizedForShown(int index, const std::string& value) {
    const std::string& name = parameterNames[static_cast<std::size_t>(index)];
    auto shownAt = [&](float x) {
        // Every probe really sets the parameter on the host, which is left at the last value
        // probed.
        host.setParameter(index, x);
        return host.parameterDisplay(index);
    };
    std::vector<std::string> grid;
    // 1001 display texts, for 0.000 to 1.000 in steps of 0.001.
    for (int i = 0; i <= kGridSteps; ++i) grid.push_back(shownAt(static_cast<float>(i) / kGridSteps));

    double target;
    std::vector<double> numbers;
    int decimals = 0;
    for (const std::string& text : grid) {
        double v;
        int d = 0;
        // The scan stops at the first text that is not a number, so numeric holds only if all 1001
        // parsed.
        if (!numberIn(text, v, &d)) break;
        numbers.push_back(v);
        decimals = std::max(decimals, d);
    }
    const bool numeric = numbers.size() == grid.size();
    const bool rising = numeric && std::is_sorted(numbers.begin(), numbers.end());
    const bool falling = numeric && std::is_sorted(numbers.rbegin(), numbers.rend());
    if ((rising || falling) && numbers.front() != numbers.back() && numberIn(value, target)) {
        const double lowest = std::min(numbers.front(), numbers.back());
        const double highest = std::max(numbers.front(), numbers.back());
        // With one decimal shown the tolerance is 0.05, so a target of "3" accepts displays from
        // 2.95 to 3.05.
        const double tolerance = 0.5 * std::pow(10.0, -decimals);  // half a step of the display
        auto fmt = [](double v) {
            char text[64];
            std::snprintf(text, sizeof text, "%g", v);
            return std::string(text);
        };
        if (target < lowest - tolerance || target > highest + tolerance) {
            throw RenderError("value " + value + " for " + name + " is out of range (" + fmt(lowest) + " to " +
                              fmt(highest) + ")");
        }
        // Negating both the displays and the target turns a falling display into a rising one, so
        // one bisection serves both.
        const double sign = rising ? 1.0 : -1.0;
        auto shown = [&](float x) {
            double v = 0.0;
            numberIn(shownAt(x), v);
            return sign * v;
        };
        const double t = sign * target;
        // From is the first x showing at least t minus tolerance; to is the first x showing more
        // than t plus tolerance.
        const float from = firstTrue(0.0f, 1.0f, [&](float x) { return shown(x) >= t - tolerance; });
        const float to = firstTrue(0.0f, 1.0f, [&](float x) { return shown(x) > t + tolerance; });
        // from..to shows the target; when the target lies between two display steps, take from.
        const float chosen = to > from ? 0.5f * (from + to) : from;
        return std::clamp(chosen, 0.0f, 1.0f);
    }

    // Text: the middle of the first run of grid points that show it.
    int runStart = -1, runEnd = -1;
    for (int i = 0; i <= kGridSteps; ++i) {
        // Only the first contiguous run of matching texts counts: if points 250 to 499 show "Saw",
        // the result is 0.5 * 749 / 1000 = 0.3745.
        if (lower(grid[static_cast<std::size_t>(i)]) == lower(value)) {
            if (runStart < 0) runStart = i;
            runEnd = i;
        } else if (runStart >= 0) {
            break;
        }
    }
    if (runStart >= 0) return 0.5f * static_cast<float>(runStart + runEnd) / kGridSteps;
    std::string choices;
    int listed = 0;
    for (std::size_t i = 0; i < grid.size() && listed < 12; ++i) {
        // Each run of equal neighbouring texts is listed once, up to 12 choices, and a full list
        // ends with "...".
        if (i == 0 || grid[i] != grid[i - 1]) {
            choices += (listed ? ", " : "") + grid[i];
            ++listed;
        }
    }
    // Numbers that parse everywhere but neither rise nor fall steadily get their own message,
    // since a shown value cannot be searched for there.
    if (numeric && !(rising || falling))
        throw RenderError(name +
                          " does not show steadily rising values; give a normalized value with --set-normalized");
    throw RenderError(name + " never shows \"" + value + "\" (it shows " + choices + (listed == 12 ? ", ...)" : ")"));
}
