// tools/render/PresetFiles.cpp: program and bank files through the chunk and parameter calls.
#include "tools/render/PresetFiles.h"

#include "tools/render/FxFile.h"
#include "tools/render/RenderError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace presetfiles {
namespace {

// Each of the id's four bytes becomes one character, most significant byte first, and any byte
// outside printable ASCII shows as '?'; for example, 0x41424344 gives "ABCD".
std::string idText(std::int32_t id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<std::uint32_t>(id) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

void setValues(PluginHost& host, const std::vector<float>& values, const std::string& name) {
    // Only as many values as both the file and the plug-in have are set, so extra file values are
    // dropped and parameters past the file's count keep their current values.
    const std::size_t n = std::min(values.size(), static_cast<std::size_t>(host.numParams()));
    for (std::size_t i = 0; i < n; ++i) host.setParameter(static_cast<int>(i), values[i]);
    host.setProgramName(name);
}

// Reads the current program's name and every parameter through getParameter, so count always
// equals the number of values stored.
FxPreset parameterProgram(PluginHost& host) {
    FxPreset program;
    program.fxId = host.effect().uniqueID;
    program.fxVersion = host.effect().version;
    program.name = host.programName();
    for (int i = 0; i < host.numParams(); ++i) program.params.push_back(host.getParameter(i));
    program.count = static_cast<std::int32_t>(program.params.size());
    return program;
}

}  // namespace

void load(PluginHost& host, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RenderError("cannot open preset file " + path + ": " + std::strerror(errno));
    // The whole file is read into memory before parsing, so a damaged file is rejected before the
    // plug-in is touched.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FxPreset preset;
    std::string error;
    if (!FxFile::parse(bytes, preset, error)) throw RenderError("preset file " + path + " is damaged: " + error);
    // The id is checked before any state is set, so a file made for another plug-in leaves this
    // one unchanged.
    if (preset.fxId != host.effect().uniqueID) {
        throw RenderError("preset file " + path + " was made for plug-in '" + idText(preset.fxId) +
                          "', not for this one ('" + host.uniqueIdText() + "')");
    }
    if (preset.opaque) {
        if (!host.hasChunks())
            throw RenderError("preset file " + path + " holds a chunk, but the plug-in takes no chunks");
        // The second argument is true for a program file and false for a bank file.
        host.setChunk(preset.chunk, !preset.bank);
    } else if (!preset.bank) {
        setValues(host, preset.params, preset.name);
    } else {
        // A bank fills at most as many programs as both the file and the plug-in have.
        const int n = std::min(static_cast<int>(preset.programs.size()), host.numPrograms());
        for (int i = 0; i < n; ++i) {
            // The program is selected first, so setValues writes its values and name into program
            // i.
            host.setProgram(i);
            setValues(host, preset.programs[static_cast<std::size_t>(i)].params,
                      preset.programs[static_cast<std::size_t>(i)].name);
        }
        // The stored current program is used only if it was loaded; for example, 5 with n = 4
        // selects program 0.
        host.setProgram(preset.currentProgram >= 0 && preset.currentProgram < n ? preset.currentProgram : 0);
    }
}

void save(PluginHost& host, const std::string& path, bool bank) {
    FxPreset preset;
    preset.bank = bank;
    preset.fxId = host.effect().uniqueID;
    preset.fxVersion = host.effect().version;
    // A plug-in with chunks is always saved as a chunk; count is then the program count for a bank
    // and the parameter count for a program.
    if (host.hasChunks()) {
        preset.opaque = true;
        preset.chunk = host.getChunk(!bank);
        // An empty chunk throws here rather than producing a file with nothing to load.
        if (preset.chunk.empty())
            throw RenderError("the plug-in gave no " + std::string(bank ? "bank" : "program") + " chunk to save");
        preset.count = bank ? host.numPrograms() : host.numParams();
        if (bank) preset.currentProgram = host.currentProgram();
        else preset.name = host.programName();
    } else if (!bank) {
        preset = parameterProgram(host);
    } else {
        // Each program is selected in turn to read it, and the selection is then restored, so
        // saving a bank switches the plug-in's program while it runs.
        preset.currentProgram = host.currentProgram();
        for (int i = 0; i < host.numPrograms(); ++i) {
            host.setProgram(i);
            preset.programs.push_back(parameterProgram(host));
        }
        host.setProgram(preset.currentProgram);
        preset.count = static_cast<std::int32_t>(preset.programs.size());
    }
    writeFile(path, FxFile::build(preset));
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The bytes go to path + ".part" and are renamed only once fully written and closed, so path
    // never holds a partial file.
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) throw RenderError("cannot write " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // errno is read before remove, which could change it.
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        throw RenderError("cannot write " + path + ": " + reason);
    }
}

}  // namespace presetfiles
