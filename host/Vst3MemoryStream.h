// host/Vst3MemoryStream.h: a byte stream in memory, the state carrier hosts hand to getState and
// setState. It can end early (a truncated preset) and start at an offset (a preset file's header).
#pragma once

#include <cstdint>
#include <vector>

#include "host/Vst3HostObject.h"

class Vst3MemoryStream : public Vst3HostObject<vst3::IBStream> {
public:
    Vst3MemoryStream() = default;
    explicit Vst3MemoryStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) {}

    vst3::tresult VST3CALL read(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead) override;
    vst3::tresult VST3CALL write(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesWritten) override;
    vst3::tresult VST3CALL seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
    vst3::tresult VST3CALL tell(vst3::int64* pos) override;

    const std::vector<std::uint8_t>& bytes() const { return data; }
    std::int64_t position() const { return cursor; }
    // Reads hand out at most this many bytes per call (hosts may return fewer than asked).
    void setReadLimit(std::int32_t bytes) { readLimit = bytes; }

private:
    std::vector<std::uint8_t> data;
    std::int64_t cursor = 0;
    std::int32_t readLimit = 0x7FFFFFFF;
};
