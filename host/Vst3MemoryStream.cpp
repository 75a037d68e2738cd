// host/Vst3MemoryStream.cpp
#include "host/Vst3MemoryStream.h"

#include <algorithm>
#include <cstring>

using namespace vst3;

// A valid read always succeeds, possibly with zero bytes. The count is the smallest of the bytes
// left after the cursor, the bytes asked for, and readLimit. With 10 bytes, cursor 8 and a request
// for 4, it copies 2 and reports 2.
tresult VST3CALL Vst3MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytesRead) *numBytesRead = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    // A seek may leave the cursor past the end, so the count of bytes left is clamped at zero
    // rather than going negative.
    const std::int64_t left = std::max<std::int64_t>(0, static_cast<std::int64_t>(data.size()) - cursor);
    const int32 count = static_cast<int32>(std::min<std::int64_t>({left, numBytes, readLimit}));
    if (count > 0) std::memcpy(buffer, data.data() + cursor, static_cast<size_t>(count));
    cursor += count;
    if (numBytesRead) *numBytesRead = count;
    return kResultOk;
}

tresult VST3CALL Vst3MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytesWritten) *numBytesWritten = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    // Writing past the end grows the buffer. A gap left by an earlier seek beyond the end is
    // zero-filled by resize.
    const size_t end = static_cast<size_t>(cursor) + static_cast<size_t>(numBytes);
    if (data.size() < end) data.resize(end);
    if (numBytes > 0) std::memcpy(data.data() + cursor, buffer, static_cast<size_t>(numBytes));
    cursor = static_cast<std::int64_t>(end);
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult VST3CALL Vst3MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    int64 base = 0;
    if (mode == kIBSeekCur) base = cursor;
    else if (mode == kIBSeekEnd) base = static_cast<int64>(data.size());
    else if (mode != kIBSeekSet) return kInvalidArgument;
    // Seeking before the start is refused, and the cursor stays where it was; seeking past the end
    // is allowed.
    if (base + pos < 0) return kInvalidArgument;
    cursor = base + pos;
    if (result) *result = cursor;
    return kResultOk;
}

tresult VST3CALL Vst3MemoryStream::tell(int64* pos) {
    if (!pos) return kInvalidArgument;
    *pos = cursor;
    return kResultOk;
}
