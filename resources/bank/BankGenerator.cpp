// resources/bank/BankGenerator.cpp: writes the factory bank (an FXB file holding one bank
// chunk) from a text list of programs, through the plug-in's own blob and chunk writers.
//
// Usage: qv_bankgen programs.txt factory-bank.fxb
// Text format: "program <name>" starts the next program (slots in order from 0); each following
// "<ParameterName> <plain value>" line changes one parameter from its default. '#' starts a
// comment. Slots without a program keep the defaults and are named "Init <slot number>".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/ParameterSet.h"
#include "frame/PluginBase.h"
#include "frame/SynthParameterSet.h"

namespace {

constexpr int kPrograms = 128;
constexpr std::int32_t kBankIdentifier = 0x31373678;  // the first variant's; both embed this file

// The plug-in's program and chunk machinery without an engine or a host.
class BankWriter : public PluginBase {
public:
    BankWriter() : PluginBase(nullptr, kPrograms, kSynthParamCount), set(this) {
        initFrame(&set, true, "Quorvelan", "RZB", "RZP", 24);
    }
    SynthParameterSet set;
};

struct Setting {
    std::string name;
    float value;
    int line;
};
struct Program {
    std::string name;
    std::vector<Setting> settings;
};

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

bool parse(const char* path, std::vector<Program>& programs) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << path << ": cannot read\n";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "program") {
            std::string name;
            std::getline(words >> std::ws, name);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
            if (name.empty() || name.size() > 23) {
                std::cerr << path << ":" << number << ": program names have 1 to 23 characters\n";
                return false;
            }
            programs.push_back(Program{name, {}});
            continue;
        }
        float value;
        if (programs.empty() || !(words >> value)) {
            std::cerr << path << ":" << number << ": expected 'program <name>' or '<parameter> <value>'\n";
            return false;
        }
        programs.back().settings.push_back(Setting{first, value, number});
    }
    if (programs.size() > kPrograms) {
        std::cerr << path << ": more than " << kPrograms << " programs\n";
        return false;
    }
    return true;
}

int findParameter(const ParameterSet& set, const std::string& name) {
    for (int i = 0; i < set.count(); ++i) {
        if (set.parameter(i).getName() == name) return i;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qv_bankgen programs.txt factory-bank.fxb\n";
        return 2;
    }
    std::vector<Program> programs;
    if (!parse(argv[1], programs)) return 1;

    BankWriter writer;
    SynthParameterSet defaults(nullptr);
    std::vector<std::uint8_t> defaultBlob(static_cast<size_t>(defaults.blobSize()));
    for (int slot = 0; slot < kPrograms; ++slot) {
        writer.setProgram(slot);
        // Every program starts from the defaults, whatever the slot held.
        defaults.setProgramName(writer.programNameAt(slot));
        defaults.writeBlob(defaultBlob.data(), static_cast<std::int64_t>(defaultBlob.size()));
        writer.set.readBlob(defaultBlob.data(), static_cast<std::int64_t>(defaultBlob.size()));
        if (slot >= static_cast<int>(programs.size())) continue;
        const Program& p = programs[static_cast<size_t>(slot)];
        std::vector<char> name(p.name.begin(), p.name.end());
        name.push_back('\0');
        writer.setProgramName(name.data());
        for (const Setting& s : p.settings) {
            const int index = findParameter(writer.set, s.name);
            if (index < 0) {
                std::cerr << argv[1] << ":" << s.line << ": unknown parameter " << s.name << "\n";
                return 1;
            }
            const Parameter& param = writer.set.parameter(index);
            if (s.value < param.getMinimum() || s.value > param.getMaximum()) {
                std::cerr << argv[1] << ":" << s.line << ": " << s.name << " outside "
                          << param.getMinimum() << " to " << param.getMaximum() << "\n";
                return 1;
            }
            writer.setParameter(index, (s.value - param.getMinimum()) / (param.getMaximum() - param.getMinimum()));
        }
    }
    writer.setProgram(kPrograms - 1);  // the bank's current program is the last one

    void* chunk = nullptr;
    const std::int32_t chunkSize = writer.getChunk(&chunk, false);
    std::vector<std::uint8_t> file;
    const std::uint8_t magic[] = {'C', 'c', 'n', 'K'};
    file.insert(file.end(), magic, magic + 4);
    putBigEndian(file, static_cast<std::uint32_t>(160 + chunkSize - 8));
    const std::uint8_t kind[] = {'F', 'B', 'C', 'h'};
    file.insert(file.end(), kind, kind + 4);
    putBigEndian(file, 1);  // format version
    putBigEndian(file, kBankIdentifier);
    putBigEndian(file, 1);  // plug-in version
    putBigEndian(file, kPrograms);
    file.resize(file.size() + 128, 0);
    putBigEndian(file, static_cast<std::uint32_t>(chunkSize));
    const auto* bytes = static_cast<const std::uint8_t*>(chunk);
    file.insert(file.end(), bytes, bytes + chunkSize);

    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
