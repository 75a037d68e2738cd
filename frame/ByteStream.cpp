// frame/ByteStream.cpp: bounded little-endian reads and writes.
#include "frame/ByteStream.h"

#include <cstring>

ByteStream ByteStream::reader(const void* data, std::int64_t size) {
    // A null data pointer or a size of 0 or less gives a reader of size 0, so every later read
    // returns 0 without touching data.
    return ByteStream(static_cast<const std::uint8_t*>(data), nullptr, data && size > 0 ? size : 0);
}

ByteStream ByteStream::writer(void* buffer, std::int64_t capacity) {
    // A negative capacity becomes 0. With a null buffer, out stays null and writeByte only
    // advances pos, so position() ends at the length a real write would need.
    ByteStream s(nullptr, static_cast<std::uint8_t*>(buffer), capacity > 0 ? capacity : 0);
    return s;
}

std::uint8_t ByteStream::readByte() {
    if (pos >= size) return 0;
    return in[pos++];
}

std::int32_t ByteStream::readInt32() {
    if (size - pos < 4) {
        // For example, with size 6 and pos 3, pos becomes 6 and the call returns 0.
        pos = size;  // a short tail is consumed, like the bytes that make it up
        return 0;
    }
    const std::uint8_t* p = in + pos;
    pos += 4;
    // Little-endian: the first byte is the lowest, so the bytes 01 00 00 00 read as 1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

float ByteStream::readFloat() {
    const std::uint32_t bits = readUint32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void ByteStream::skip(std::int64_t n) {
    pos += n;
    if (pos < 0) pos = 0;
    // Only a reader stops at its end. A writer's position may pass its capacity: a measuring
    // writer counts the skipped bytes, and a buffered writer then overflows on its next write.
    if (pos > size && in) pos = size;
}

void ByteStream::writeByte(std::uint8_t b) {
    if (out) {
        if (pos < size) {
            out[pos] = b;
        } else {
            // A rejected byte leaves pos where it is, so position() stays at the last byte that
            // fitted.
            overflowed = true;
            return;
        }
    }
    ++pos;
}

void ByteStream::writeInt32(std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) writeByte(static_cast<std::uint8_t>(u >> (8 * i)));
}

void ByteStream::writeFloat(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeUint32(bits);
}

void ByteStream::writeBytes(const void* bytes, std::int64_t n) {
    const std::uint8_t* b = static_cast<const std::uint8_t*>(bytes);
    for (std::int64_t i = 0; i < n; ++i) writeByte(b[i]);
}
