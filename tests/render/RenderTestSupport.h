// tests/render/RenderTestSupport.h: runs quorvelan-render as a process and reads what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendertest {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A fresh folder for one test, with a HOME of its own in dir/.home.
std::string scratchDir();
// Runs the renderer with these arguments inside dir (HOME = dir/.home).
ToolRun runRenderer(const std::string& dir, const std::vector<std::string>& args);
// Reads a sound file as one vector per channel; empty when it cannot be read.
std::vector<std::vector<float>> readAudio(const std::string& path, int* sampleRate = nullptr);
bool fileExists(const std::string& path);
// Names of the files in dir (no ., .. or .home).
std::vector<std::string> listDir(const std::string& dir);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::string& path);
// Frames where the signal starts after at least gap frames of exact silence.
std::vector<std::int64_t> onsets(const std::vector<float>& signal, int gap);
bool amsynthInstalled();
const char* amsynthPath();

}  // namespace rendertest
