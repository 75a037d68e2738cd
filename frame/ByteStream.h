// frame/ByteStream.h: little-endian cursor over bytes, for program blobs and bank chunks.
#pragma once

#include <cstdint>

// A reader never reads outside [data, data + size): past the end a byte reads as 0, and an
// int32 or float32 reads as 0 when fewer than four bytes remain. A writer never writes past its
// capacity; a writer without a buffer only counts (position() is the length it would write).
class ByteStream {
public:
    // Reader. size may be 0.
    static ByteStream reader(const void* data, std::int64_t size);
    // Writer into buffer of capacity bytes; buffer may be null to measure only.
    static ByteStream writer(void* buffer, std::int64_t capacity);

    std::uint8_t readByte();
    std::int32_t readInt32();
    std::uint32_t readUint32() { return static_cast<std::uint32_t>(readInt32()); }
    float readFloat();
    // Moves by n bytes, stopping at 0 going backwards and at the end going forwards.
    void skip(std::int64_t n);

    void writeByte(std::uint8_t b);
    void writeInt32(std::int32_t v);
    void writeUint32(std::uint32_t v) { writeInt32(static_cast<std::int32_t>(v)); }
    void writeFloat(float v);
    void writeBytes(const void* bytes, std::int64_t n);

    std::int64_t position() const { return pos; }
    std::int64_t remaining() const { return pos < size ? size - pos : 0; }
    // Writer: true when every write so far fitted into the buffer.
    bool fitted() const { return !overflowed; }

private:
    ByteStream(const std::uint8_t* in, std::uint8_t* out, std::int64_t size) : in(in), out(out), size(size) {}

    const std::uint8_t* in;
    std::uint8_t* out;
    std::int64_t size;
    std::int64_t pos = 0;
    bool overflowed = false;
};
