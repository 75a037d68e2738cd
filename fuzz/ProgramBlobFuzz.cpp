// fuzz/ProgramBlobFuzz.cpp: the program blob reader on its own (what setProgram and both chunk
// kinds end in), followed by a write that must produce a full blob again.
#include <vector>

#include "fuzz/FuzzPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSynth& plugin = fuzzPlugin();
    ParameterSet& set = *plugin.getParameterSet();
    // An exact-size copy, so that any read past the end is caught.
    std::vector<std::uint8_t> copy(data, data + size);
    set.readBlob(copy.data(), static_cast<std::int64_t>(copy.size()));
    requireSaneParameters(plugin);
    std::vector<std::uint8_t> out(static_cast<size_t>(set.blobSize()));
    if (set.writeBlob(out.data(), static_cast<std::int64_t>(out.size())) != set.blobSize()) __builtin_trap();
    return 0;
}
