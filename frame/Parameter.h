// frame/Parameter.h: one synthesizer setting, shared lock-free by host, editor and engine.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

class ByteStream;

// The normalized value (0..1, host and editor form) lives in one atomic word as 24-bit fixed
// point together with the changeSeen bit, so it can be read without the lock. The engine reads
// its own copy (engine value): quantized for a stepped parameter, smoothed for a continuous one.
class Parameter {
public:
    static constexpr std::int32_t kFixedOne = 1 << 24;
    static constexpr std::int32_t kValueMask = 0x1FFFFFF;
    static constexpr std::int32_t kChangeSeen = 1 << 30;

    // defaultValue is normalized. maximum > minimum.
    Parameter(const std::string& name, float minimum, float maximum, float defaultValue, bool stepped);
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    // Host and MIDI path (with the set's lock held): the editor has not seen this value yet.
    void setFromHost(float x) { store(x, false); }
    // Editor path (UI thread, no lock): the editor already shows this value.
    void setFromEditor(float x) { store(x, true); }

    // Any thread, no lock.
    float normalized() const {
        return static_cast<float>(valueWord.load(std::memory_order_relaxed) & kValueMask) /
               static_cast<float>(kFixedOne);
    }
    // Returns the normalized value; changed reports whether the editor had not seen it yet,
    // which it has afterwards.
    float pollChange(bool& changed);

    // Engine side: read with the set's lock held during a render.
    float engineReal() const {
        return minimum + std::fabs(engineValue.load(std::memory_order_relaxed)) * (maximum - minimum);
    }
    std::int32_t engineInteger() const;
    // Moves a continuous parameter's engine value toward the stored value; stepped ones skip.
    void smoothingTick();
    bool isSmoothing() const { return smoothingActive.load(std::memory_order_relaxed); }
    float getEngineValue() const { return engineValue.load(std::memory_order_relaxed); }

    // Blob values are plain: int32 rounded(x) for stepped, float32 plain(x) for continuous.
    void writeValue(ByteStream& out) const;
    void readValue(ByteStream& in);

    float plain(float x) const { return minimum + (maximum - minimum) * x; }
    std::int32_t rounded(float x) const;
    // For a stepped parameter, the step x falls on: floor(steps * x + 0.4) / steps.
    float quantize(float x) const;

    bool isStepped() const { return stepped; }
    float getMinimum() const { return minimum; }
    float getMaximum() const { return maximum; }
    // The normalized value the table gave at construction, clamped.
    float getDefault() const { return defaultNormalized; }
    const std::string& getName() const { return name; }

    // Clamps to [0, 1] (NaN counts as 0) and converts to 24-bit fixed point.
    static std::int32_t toFixed(float x);

private:
    void store(float x, bool seen);
    // Stepped engine values are normalized positions of a step, kept inside the range.
    void setSteppedEngineValue(float x);

    bool stepped;
    std::atomic<std::int32_t> valueWord;
    std::atomic<float> engineValue;
    float smoothingCoefficient = 1.0f;
    std::atomic<bool> smoothingActive{false};
    float minimum;
    float maximum;
    float defaultNormalized;
    std::string name;
};
