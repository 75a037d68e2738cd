// tools/render/FxFile.h: program (.fxp) and bank (.fxb) files in the common VST 2 layout:
// a big-endian "CcnK" header, then parameter values ("FxCk", "FxBk") or one opaque chunk
// ("FPCh", "FBCh") that only the plug-in understands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FxPreset {
    bool bank = false;
    bool opaque = false;               // FPCh/FBCh: chunk holds the state; else params / programs
    std::int32_t fxId = 0;             // the plug-in's unique identifier
    std::int32_t fxVersion = 0;        // the plug-in's version
    std::int32_t count = 0;            // parameters in a program, programs in a bank
    std::int32_t currentProgram = -1;  // banks of format version 2 only
    std::string name;                  // programs only; at most 27 characters are stored
    std::vector<float> params;         // FxCk
    std::vector<std::uint8_t> chunk;   // FPCh, FBCh
    std::vector<FxPreset> programs;    // FxBk: one FxCk program each
};

class FxFile {
public:
    // Parses a file image; on failure returns false and sets error to one short sentence.
    static bool parse(const std::vector<std::uint8_t>& bytes, FxPreset& preset, std::string& error);
    static std::vector<std::uint8_t> build(const FxPreset& preset);
};
