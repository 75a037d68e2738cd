// dsp/AlignedFloats.h: a zero-filled float array whose first element is 16-byte aligned, for
// the vector kernels. Sized off the audio thread; never moved or copied afterwards.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class AlignedFloats {
public:
    AlignedFloats() = default;
    AlignedFloats(const AlignedFloats&) = delete;
    AlignedFloats& operator=(const AlignedFloats&) = delete;

    // Not for the audio thread: allocates. All entries become 0.
    void resize(int count) {
        const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 1;
        storage.assign(n + kSlack, 0.0f);
        void* p = storage.data();
        std::size_t space = storage.size() * sizeof(float);
        ptr = static_cast<float*>(std::align(16, n * sizeof(float), p, space));
        length = count > 0 ? count : 0;
    }
    float* data() noexcept { return ptr; }
    const float* data() const noexcept { return ptr; }
    int size() const noexcept { return length; }
    float& operator[](int i) noexcept { return ptr[i]; }
    float operator[](int i) const noexcept { return ptr[i]; }

private:
    static constexpr std::size_t kSlack = 3;  // room to move the start to a 16-byte boundary
    std::vector<float> storage;
    float* ptr = nullptr;
    int length = 0;
};
