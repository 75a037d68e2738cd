// fuzz/FxFileFuzz.cpp: the renderer's FXP/FXB reader. Whatever it accepts must survive a write
// and a second read unchanged in kind.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/FxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    FxPreset preset;
    std::string error;
    if (!FxFile::parse(bytes, preset, error)) return 0;
    FxPreset again;
    if (!FxFile::parse(FxFile::build(preset), again, error)) __builtin_trap();
    if (again.bank != preset.bank || again.opaque != preset.opaque || again.chunk != preset.chunk ||
        again.params.size() != preset.params.size() || again.programs.size() != preset.programs.size()) {
        __builtin_trap();
    }
    return 0;
}
