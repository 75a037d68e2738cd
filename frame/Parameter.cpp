// frame/Parameter.cpp: fixed-point storage, quantization, smoothing and blob values.
#include "frame/Parameter.h"

#include <cmath>

#include "frame/ByteStream.h"

namespace {
float clampUnit(float x) {
    if (!(x > 0.0f)) return 0.0f;  // also NaN
    return x < 1.0f ? x : 1.0f;
}
}  // namespace

Parameter::Parameter(const std::string& name, float minimum, float maximum, float defaultValue, bool stepped)
    : stepped(stepped),
      valueWord(toFixed(defaultValue)),
      engineValue(clampUnit(defaultValue)),
      minimum(minimum),
      maximum(maximum),
      defaultNormalized(clampUnit(defaultValue)),
      name(name) {}

std::int32_t Parameter::toFixed(float x) {
    const float clamped = clampUnit(x);
    const auto fixed = static_cast<std::int32_t>(clamped * static_cast<float>(kFixedOne));
    return fixed < 0 ? 0 : (fixed > kFixedOne ? kFixedOne : fixed);
}

float Parameter::quantize(float x) const {
    // Single precision on purpose: with the 0.4 bias a value moves to the next step once its
    // fractional position reaches 0.6, and stored programs depend on the float result
    // (5 steps: 0.52f gives step 3 in float, step 2 in double).
    const float steps = maximum - minimum;
    const float scaled = steps * x + 0.4f;
    return std::floor(scaled) / steps;
}

std::int32_t Parameter::rounded(float x) const {
    return static_cast<std::int32_t>(std::floor(minimum + (maximum - minimum) * x + 0.5f));
}

std::int32_t Parameter::engineInteger() const {
    return static_cast<std::int32_t>(std::floor(engineReal() + 0.5f));
}

void Parameter::setSteppedEngineValue(float x) {
    engineValue.store(clampUnit(x), std::memory_order_relaxed);
}

void Parameter::store(float x, bool seen) {
    if (stepped) x = quantize(clampUnit(x));
    // Value before flag, both in the single total order: see smoothingTick.
    valueWord.store(toFixed(x) | (seen ? kChangeSeen : 0));
    if (stepped) {
        setSteppedEngineValue(x);
    } else {
        smoothingActive.store(true);
    }
}

float Parameter::pollChange(bool& changed) {
    std::int32_t word = valueWord.load(std::memory_order_relaxed);
    changed = false;
    // A concurrent writer may replace the word between our read and the exchange: retry with
    // the fresh word so its own changeSeen state is not lost or overwritten with stale bits.
    while (!(word & kChangeSeen)) {
        if (valueWord.compare_exchange_weak(word, word | kChangeSeen, std::memory_order_relaxed)) {
            changed = true;
            break;
        }
    }
    return static_cast<float>(word & kValueMask) / static_cast<float>(kFixedOne);
}

void Parameter::smoothingTick() {
    if (stepped || !smoothingActive.load(std::memory_order_relaxed)) return;
    const std::int32_t targetBits = valueWord.load() & kValueMask;
    const float target = static_cast<float>(targetBits) / static_cast<float>(kFixedOne);
    float value = engineValue.load(std::memory_order_relaxed);
    const float difference = target - value;
    value += difference * smoothingCoefficient;
    if (std::fabs(difference) < 0.0001f) {
        value = target;
        smoothingActive.store(false);
        // The editor writes without the lock. A value it stores after our read but before
        // this clear would otherwise lose its flag and never reach the engine; as writers
        // store the value before the flag, looking again after the clear catches it.
        if ((valueWord.load() & kValueMask) != targetBits) smoothingActive.store(true);
    }
    engineValue.store(value, std::memory_order_relaxed);
}

void Parameter::writeValue(ByteStream& out) const {
    const float x = normalized();
    if (stepped) {
        out.writeInt32(rounded(x));
    } else {
        out.writeFloat(plain(x));
    }
}

void Parameter::readValue(ByteStream& in) {
    const float v = stepped ? static_cast<float>(in.readInt32()) : in.readFloat();
    const float x = (v - minimum) / (maximum - minimum);
    valueWord.store(toFixed(x));  // value before flag, as in store()
    if (stepped) {
        setSteppedEngineValue(x);
    } else {
        smoothingActive.store(true);
    }
}
