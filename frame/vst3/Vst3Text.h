// frame/vst3/Vst3Text.h: text between the instrument's UTF-8 and the UTF-16 of VST 3 strings.
// Our texts are in the Basic Multilingual Plane; anything else becomes '?'.
#pragma once

#include <cstddef>

#include "frame/vst3/Vst3Abi.h"

namespace vst3 {

// Writes at most limit units, NUL included; limit > 0.
inline void copyToUtf16(const char* text, char16* out, int limit) {
    int n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*s && n < limit - 1) {
        unsigned code = *s++;
        if (code >= 0xF0) {
            code = '?';
            while ((*s & 0xC0) == 0x80) ++s;
        } else if (code >= 0xE0 && (s[0] & 0xC0) == 0x80 && (s[1] & 0xC0) == 0x80) {
            code = ((code & 0x0Fu) << 12) | ((s[0] & 0x3Fu) << 6) | (s[1] & 0x3Fu);
            s += 2;
        } else if (code >= 0xC0 && (s[0] & 0xC0) == 0x80) {
            code = ((code & 0x1Fu) << 6) | (s[0] & 0x3Fu);
            s += 1;
        } else if (code >= 0x80) {
            code = '?';
        }
        out[n++] = static_cast<char16>(code);
    }
    out[n] = 0;
}

// Writes at most size bytes, NUL included; size > 0. Reads up to limit units of text.
inline void copyFromUtf16(const char16* text, char* out, std::size_t size, int limit = 128) {
    std::size_t n = 0;
    for (int i = 0; text && i < limit && text[i]; ++i) {
        const unsigned c = text[i];
        char bytes[3];
        std::size_t length = 0;
        if (c < 0x80) {
            bytes[length++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[length++] = static_cast<char>(0xC0 | (c >> 6));
            bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xE000) {
            bytes[length++] = '?';
        } else {
            bytes[length++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        if (n + length >= size) break;
        for (std::size_t k = 0; k < length; ++k) out[n++] = bytes[k];
    }
    out[n] = '\0';
}

// Copies ASCII into a fixed char8 field, NUL-terminated and zero-padded.
inline void copyAscii(const char* text, char8* out, std::size_t size) {
    std::size_t n = 0;
    for (; text && text[n] && n + 1 < size; ++n) out[n] = text[n];
    for (; n < size; ++n) out[n] = '\0';
}

}  // namespace vst3
