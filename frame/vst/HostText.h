// frame/vst/HostText.h: bounded text copies into host buffers.
#pragma once

namespace vst {

// Buffer sizes (NUL included) we write into, by what hosts are known to provide.
constexpr int kProgramNameBytes = 24;
constexpr int kParamTextBytes = 16;  // nominally 8, real hosts give 64 or more; ours fit in 13
constexpr int kEffectNameBytes = 32;
constexpr int kVendorTextBytes = 64;
// Scratch size the layer gives the virtual text operations before copying out.
constexpr int kScratchTextBytes = 256;

// Copies at most capacity - 1 characters of source and a NUL. capacity > 0; source may be null.
inline void copyText(char* dest, const char* source, int capacity) {
    int i = 0;
    if (source) {
        for (; i < capacity - 1 && source[i]; ++i) dest[i] = source[i];
    }
    dest[i] = '\0';
}

}  // namespace vst
