// standalone/ProgramFiles.cpp: the instrument's state bytes wrapped in the program and bank layout.
#include "standalone/ProgramFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/Instrument.h"
#include "plugin/FxFormat.h"
#include "standalone/AtomicFile.h"
#include "tools/render/FxFile.h"

namespace {

// Appends the whole file to bytes in 16 KiB reads; on failure error holds one line naming the
// path.
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::uint8_t buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end of the file and on an error, so ferror tells the two apart.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) error = "cannot read " + path;
    return !failed;
}

// A file shorter than four bytes never matches, and is then handed over below as state bytes.
bool startsWith(const std::vector<std::uint8_t>& bytes, const char* tag) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), tag, 4) == 0;
}

}  // namespace

bool ProgramFiles::load(Instrument& instrument, const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes, error)) return false;
    if (bytes.empty()) {
        error = path + " is empty";
        return false;
    }
    // Without the tag the whole file goes to the instrument unchecked, as bank-scope state.
    if (!startsWith(bytes, FxFormat::kFileMagic)) {
        // A state file: the bytes a session or a host stores.
        instrument.setState(bytes.data(), static_cast<std::int32_t>(bytes.size()), StateScope::Bank);
        return true;
    }
    FxPreset preset;
    std::string parseError;
    if (!FxFile::parse(bytes, preset, parseError)) {
        error = path + " is damaged: " + parseError;
        return false;
    }
    // A file carrying another identifier is refused before any state is touched.
    if (preset.fxId != instrument.info().uniqueId) {
        error = path + " was made for another plug-in";
        return false;
    }
    // An opaque file carries the instrument's own chunk; for a bank, the stored current program is
    // selected after the chunk is set, and a negative one leaves the selection alone.
    if (preset.opaque) {
        instrument.setState(preset.chunk.data(), static_cast<std::int32_t>(preset.chunk.size()),
                            preset.bank ? StateScope::Bank : StateScope::Program);
        if (preset.bank && preset.currentProgram >= 0) instrument.setProgram(preset.currentProgram);
        return true;
    }
    // Writes values in order into whichever program is selected; values past parameterCount are
    // dropped and parameters the file lacks keep their values.
    auto setValues = [&](const FxPreset& program) {
        const auto n =
            std::min<std::size_t>(program.params.size(), static_cast<std::size_t>(instrument.parameterCount()));
        for (std::size_t i = 0; i < n; ++i) instrument.setParameter(static_cast<std::int32_t>(i), program.params[i]);
        instrument.setProgramName(program.name.c_str());
    };
    if (!preset.bank) {
        setValues(preset);
        return true;
    }
    // Only as many programs as both the file and the instrument have are filled; a 256-program
    // bank into a 128-program instrument fills 0 to 127.
    const int n = std::min(static_cast<int>(preset.programs.size()), instrument.programCount());
    for (int i = 0; i < n; ++i) {
        // Selecting program i first makes setValues write into it.
        instrument.setProgram(i);
        setValues(preset.programs[static_cast<std::size_t>(i)]);
    }
    // A stored current program outside the filled range, or -1, falls back to program 0.
    instrument.setProgram(preset.currentProgram >= 0 && preset.currentProgram < n ? preset.currentProgram : 0);
    return true;
}

bool ProgramFiles::save(Instrument& instrument, const std::string& path, bool bank, std::string& error) {
    const std::uint8_t* data = nullptr;
    const std::int32_t size = instrument.getState(&data, bank ? StateScope::Bank : StateScope::Program);
    // A size of zero or less, or a null pointer, counts as no state.
    if (size <= 0 || !data) {
        error = "the instrument gave no state to save";
        return false;
    }
    FxPreset preset;
    preset.bank = bank;
    // Saving always writes the opaque chunk form, never a list of parameter values.
    preset.opaque = true;
    preset.fxId = instrument.info().uniqueId;
    preset.fxVersion = instrument.info().vendorVersion;
    preset.chunk.assign(data, data + size);
    // count is the number of programs for a bank and the number of parameters for a program.
    preset.count = bank ? instrument.programCount() : instrument.parameterCount();
    if (bank) {
        preset.currentProgram = instrument.getProgram();
    } else {
        // Only a program file stores a name; a bank stores its current program instead.
        char name[64] = {};
        instrument.getProgramName(name, sizeof name);
        preset.name = name;
    }
    const std::vector<std::uint8_t> image = FxFile::build(preset);
    return AtomicFile::write(path, image.data(), image.size(), error);
}
