// tools/wincheck/WindowCapture.h: what the Windows test hosts see of an editor: a window's
// pixels as the screen shows them, and a binary PPM file of them for the comparison scripts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The pixels inside area (client coordinates), rows top to bottom, 0x00RRGGBB; empty when GDI
// refuses.
std::vector<std::uint32_t> captureArea(HWND window, RECT area);
// The same from the window's top-left corner.
std::vector<std::uint32_t> capture(HWND window, int width, int height);
// False when the file cannot be written.
bool writePpm(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height);
