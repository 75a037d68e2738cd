// fuzz/BankChunkFuzz.cpp: setChunk with the bank flag (and the program magic routing), then
// a bank save and a visit to a few programs.
#include "fuzz/FuzzPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSynth& plugin = fuzzPlugin();
    plugin.setChunk(const_cast<std::uint8_t*>(data), static_cast<std::int32_t>(size), false);
    requireSaneParameters(plugin);
    const std::int32_t current = plugin.getProgram();
    if (current < 0 || current >= plugin.getAeffect()->numPrograms) __builtin_trap();
    void* chunk = nullptr;
    if (plugin.getChunk(&chunk, false) <= 0 || !chunk) __builtin_trap();
    for (std::int32_t p : {0, 1, 127}) {
        plugin.setProgram(p);
        requireSaneParameters(plugin);
    }
    requireFiniteBlock(plugin, 32);
    return 0;
}
