// tests/bank/table/BankTable.cpp: writes docs/bank.md, the factory bank's table (slot, name,
// category, a few words on the sound, loudness and true peak on the standard phrase), by
// auditioning every program of the built plug-in as the bank loudness test does.
//
// Usage: qv_bank_table [--input-file FILE.wav] > docs/bank.md   (scripts/bank-table.sh)
// --input-file also writes the external-input programs' test tone as a WAV file, so that a
// program can be auditioned with the renderer just the same:
//   quorvelan-render --program 122 --input FILE.wav --notes "C3@0+1" --tail 0.5 -o out.wav
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BankAudition.h"
#include "TimelineHost.h"
#include "frame/SynthParameterSet.h"
#include "tools/render/AudioFileWriter.h"

namespace {

// The comment under each "program" line of the bank's source, by program name: its first
// clause (up to a semicolon), which says what the program is for.
std::map<std::string, std::string> sourceNotes(const char* path) {
    std::map<std::string, std::string> notes;
    std::ifstream in(path);
    std::string line, current;
    bool inNote = false;
    while (std::getline(in, line)) {
        if (line.rfind("program ", 0) == 0) {
            current = line.substr(8);
            while (!current.empty() && (current.back() == ' ' || current.back() == '\r')) current.pop_back();
            inNote = true;
            continue;
        }
        const std::size_t hash = line.find('#');
        if (!inNote || hash == std::string::npos || line.find_first_not_of(' ') != hash) {
            inNote = false;
            continue;
        }
        std::string text = line.substr(hash + 1);
        text.erase(0, text.find_first_not_of(' '));
        std::string& note = notes[current];
        note += (note.empty() ? "" : " ") + text;
    }
    for (auto& entry : notes) {
        const std::size_t clause = entry.second.find("; ");
        if (clause != std::string::npos) entry.second.erase(clause);
    }
    return notes;
}

std::string display(vst::AEffect* effect, int index) {
    char text[64] = {};
    effect->dispatcher(effect, vst::kEffGetParamDisplay, index, 0, text, 0.0f);
    std::string s = text;
    s.erase(0, s.find_first_not_of(' '));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What the program is made of, in words, from its settings.
std::string describe(int slot) {
    TimelineHost host(BankPhrase::kRate, 512);
    vst::AEffect* effect = host.aeffect();
    effect->dispatcher(effect, vst::kEffSetProgram, 0, slot, nullptr, 0.0f);
    auto value = [&](int index) { return effect->getParameter(effect, index); };
    std::vector<std::string> sources;
    const int waves[3] = {kWave1, kWave2, kWave3}, mixes[3] = {kMix1, kMix2, kMix3},
              tunes[3] = {kTune1, kTune2, kTune3};
    for (int j = 0; j < 3; ++j) {
        if (value(mixes[j]) <= 0.0f) continue;
        std::string s = lower(display(effect, waves[j]));
        const std::string tune = display(effect, tunes[j]);
        if (tune != "0" && tune != "+0") s += " " + tune;
        sources.push_back(s);
    }
    if (value(kMixRMod) > 0.0f) sources.push_back("ring mod");
    if (value(kMixNoise) > 0.0f) sources.push_back("noise");
    if (value(kMixExt) > 0.0f) sources.push_back("audio input");
    std::string text;
    for (std::size_t i = 0; i < sources.size(); ++i) text += (i ? " + " : "") + sources[i];
    std::vector<std::string> shaping;
    for (int f : {kF1Mode, kF2Mode}) {
        const std::string mode = display(effect, f);
        if (lower(mode) != "off") shaping.push_back(mode);
    }
    const std::string dist = display(effect, kDistMode);
    if (lower(dist) != "off") shaping.push_back(lower(dist) + " shaper");
    for (std::size_t i = 0; i < shaping.size(); ++i) text += (i ? ", " : "; ") + shaping[i];
    const std::string mode = display(effect, kPlayMode);
    if (mode != "Poly") text += "; " + lower(mode);
    if (value(kVCASus) <= 0.0f) text += "; decays while held";
    if (display(effect, kChorus) == "On") text += "; chorus";
    return text;
}

std::string figure(double v) {
    if (!std::isfinite(v)) return "-inf";
    char s[16];
    std::snprintf(s, sizeof s, "%.1f", v);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--input-file") == 0 && i + 1 < argc) {
            const std::size_t frames = static_cast<std::size_t>(10 * BankPhrase::kRate);
            const std::vector<float> tone = bankInputSignal(0, frames);
            AudioFileWriter writer;
            writer.open(argv[++i], 1, static_cast<int>(BankPhrase::kRate), SampleFormat::Float32);
            writer.write(tone.data(), static_cast<std::int64_t>(frames));
            writer.commit();
        } else {
            std::fprintf(stderr, "usage: qv_bank_table [--input-file FILE.wav] > bank.md\n");
            return 2;
        }
    }
    const std::map<std::string, std::string> notes = sourceNotes(QV_FACTORY_PROGRAMS);
    std::printf("# The factory bank\n\n");
    std::printf(
        "Generated by `scripts/bank-table.sh` from the built plug-in; do not edit by hand. Run it again\n"
        "after every change to `resources/bank/factory-programs.txt`.\n\n");
    std::printf(
        "Loudness is the ITU-R BS.1770 integrated loudness (libebur128) of the standard phrase on a\n"
        "fresh instance at 44.1 kHz: velocity %d, keys down %.1f s, measured over %.1f s; \"Poly\"\n"
        "programs play the chord C3 E4 G4, the other play modes C3 alone. True peak is the higher of\n"
        "the phrase's and that of the four-note chord C3 G3 C4 E4 at velocity %d, same timing. The\n"
        "external-input programs hear a band-limited sawtooth on A2 (80 partials, about -3 dBFS\n"
        "peak) at both inputs throughout; `build/bank-input-tone.wav` holds it for the renderer's\n"
        "`--input`.\n\n",
        BankPhrase::kVelocity, BankPhrase::kHeldSeconds, BankPhrase::kPhraseSeconds, BankPhrase::kPeakVelocity);
    std::printf(
        "Targets: %.0f LUFS, within +/-%.0f LU for sustained programs and +/-%.0f LU for effects,\n"
        "percussion and sounds that die away while the key is held; true peak at most %.0f dBTP.\n"
        "`tests/bank/BankLoudnessTest.cpp` checks them.\n\n",
        BankTargets::kTargetLufs, BankTargets::kSustainedToleranceLu, BankTargets::kPercussiveToleranceLu,
        BankTargets::kTruePeakLimitDb);
    std::printf("| Slot | Name | Category | Sound | LUFS | dBTP |\n|---:|---|---|---|---:|---:|\n");
    for (int slot = 0; slot < 128; ++slot) {
        const BankEntry e = auditionProgram(slot);
        std::string about = describe(slot);
        const auto note = notes.find(e.name);
        if (note != notes.end()) about = note->second + " (" + about + ")";
        for (std::size_t at = about.find('|'); at != std::string::npos; at = about.find('|', at + 2))
            about.replace(at, 1, "\\|");
        std::printf("| %d | %s | %s%s | %s | %s | %s |\n", slot, e.name.c_str(), e.category.c_str(),
                    e.percussive ? " (short)" : "", about.c_str(), figure(e.lufs).c_str(),
                    figure(e.truePeakDb).c_str());
        std::fflush(stdout);
    }
    return 0;
}
