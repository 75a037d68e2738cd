// resources/bank/BankGenerator.cpp: writes the factory bank (an FXB file holding one bank
// chunk) from a text list of programs, through the plug-in's own blob and chunk writers.
//
// Usage: qv_bankgen programs.txt factory-bank.fxb
// Text format: "program <name>" starts the next program (slots in order from 0); each following
// "<ParameterName> <value>" line changes one parameter from its default. '#' starts a comment.
// A value is what the editor shows: for stepped parameters the text of the step ("Pulse",
// "LP24", "Unison", "Stacc./Finger", "-12", and for Voices the voice count "6"); for the time
// and glide parameters seconds with their unit ("0.25s", "40ms"), or the plain value; for every
// other parameter the plain value. Slots without a program keep the defaults and are named
// "Init <slot number>".
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/ParameterSet.h"
#include "frame/PluginBase.h"
#include "frame/SynthParameterSet.h"
#include "plugin/FxFormat.h"

namespace {

constexpr int kPrograms = 128;
constexpr std::int32_t kBankIdentifier = 0x31373678;  // the first variant's; both embed this file

// The plug-in's program and chunk machinery without an engine or a host.
class BankWriter : public PluginBase {
public:
    BankWriter() : PluginBase(nullptr, kPrograms, kSynthParamCount), set(nullptr) {
        initFrame(&set, true, "Quorvelan", SynthParameterSet::kBankMagic, SynthParameterSet::kProgramMagic, 24);
    }
    SynthParameterSet set;
};

struct Setting {
    std::string name;
    std::string value;  // as written, trimmed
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
            for (const Program& earlier : programs) {
                if (earlier.name == name) {
                    std::cerr << path << ":" << number << ": a second program named " << name << "\n";
                    return false;
                }
            }
            programs.push_back(Program{name, {}});
            continue;
        }
        std::string value;
        std::getline(words >> std::ws, value);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
        if (programs.empty() || value.empty()) {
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

std::string shown(const ParameterSet& set, int index, float x) {
    char text[64];
    set.formatValue(index, x, text, sizeof text);
    return text;
}

bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A whole-string number; false for trailing text.
bool parseNumber(const std::string& text, double& number, std::string& rest) {
    const char* begin = text.c_str();
    char* end = nullptr;
    number = std::strtod(begin, &end);
    if (end == begin) return false;
    rest = end;
    return std::isfinite(number);
}

// The normalized value a setting's text stands for, or an error message.
bool normalizedValue(const ParameterSet& set, int index, const std::string& text, float& x, std::string& error) {
    const Parameter& param = set.parameter(index);
    if (param.isStepped()) {
        // Every step's text is the one name for it, so indexes of lists cannot be confused
        // with the counts or intervals some lists show.
        const int steps = static_cast<int>(param.getMaximum() - param.getMinimum());
        std::string choices;
        for (int k = 0; k <= steps; ++k) {
            const float candidate = static_cast<float>(k) / static_cast<float>(steps);
            const std::string entry = shown(set, index, candidate);
            if (sameText(entry, text)) {
                x = candidate;
                return true;
            }
            if (k < 8 || k == steps) choices += (choices.empty() ? "" : ", ") + entry;
            else if (k == 8) choices += ", ...";
        }
        error = "takes one of: " + choices;
        return false;
    }
    double number;
    std::string unit;
    if (!parseNumber(text, number, unit)) {
        error = "takes a number";
        return false;
    }
    if (!unit.empty()) {
        // Times and glide show 10^(4x - 3) seconds, 0.001 at the bottom and 10.000 at the top.
        const bool isTime = shown(set, index, 0.0f) == "0.001" && shown(set, index, 1.0f) == "10.000";
        double seconds = number;
        if (unit == "ms") seconds = number / 1000.0;
        else if (unit != "s") seconds = -1.0;
        if (!isTime || seconds <= 0.0) {
            error = isTime ? "takes seconds as <n>s or <n>ms, or a plain value" : "takes a plain number";
            return false;
        }
        const double position = (std::log10(seconds) + 3.0) / 4.0;
        if (position < -1e-6 || position > 1.0 + 1e-6) {
            error = "takes 1 ms to 10 s";
            return false;
        }
        x = static_cast<float>(std::fmin(1.0, std::fmax(0.0, position)));
        return true;
    }
    if (number < param.getMinimum() || number > param.getMaximum()) {
        std::ostringstream range;
        range << "outside " << param.getMinimum() << " to " << param.getMaximum();
        error = range.str();
        return false;
    }
    x = static_cast<float>((number - param.getMinimum()) / (param.getMaximum() - param.getMinimum()));
    return true;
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
            float x = 0.0f;
            std::string error;
            if (!normalizedValue(writer.set, index, s.value, x, error)) {
                std::cerr << argv[1] << ":" << s.line << ": " << s.name << " " << error << "\n";
                return 1;
            }
            writer.setParameter(index, x);
        }
    }
    writer.setProgram(kPrograms - 1);  // the bank's current program is the last one

    const std::uint8_t* chunk = nullptr;
    const std::int32_t chunkSize = writer.getState(&chunk, StateScope::Bank);
    std::vector<std::uint8_t> file;
    file.insert(file.end(), FxFormat::kFileMagic, FxFormat::kFileMagic + 4);
    putBigEndian(file, static_cast<std::uint32_t>(FxFormat::kBankChunkOffset + chunkSize - 8));
    file.insert(file.end(), FxFormat::kBankChunk, FxFormat::kBankChunk + 4);
    putBigEndian(file, 1);  // format version
    putBigEndian(file, kBankIdentifier);
    putBigEndian(file, 1);  // plug-in version
    putBigEndian(file, kPrograms);
    file.resize(FxFormat::kBankHeaderBytes, 0);
    putBigEndian(file, static_cast<std::uint32_t>(chunkSize));
    const std::uint8_t* bytes = chunk;
    file.insert(file.end(), bytes, bytes + chunkSize);

    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
