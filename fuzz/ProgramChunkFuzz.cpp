// fuzz/ProgramChunkFuzz.cpp: setChunk with the program flag: any bytes load or are ignored,
// and the instance keeps sane values, a well-formed chunk of its own and finite output.
#include "fuzz/FuzzPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSynth& plugin = fuzzPlugin();
    plugin.setChunk(const_cast<std::uint8_t*>(data), static_cast<std::int32_t>(size), true);
    requireSaneParameters(plugin);
    void* chunk = nullptr;
    if (plugin.getChunk(&chunk, true) != plugin.getParameterSet()->blobSize() || !chunk) __builtin_trap();
    requireFiniteBlock(plugin, 64);
    return 0;
}
