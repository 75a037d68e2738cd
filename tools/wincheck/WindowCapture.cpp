// tools/wincheck/WindowCapture.cpp: a window's pixels through GDI, and a PPM file of them.
#include "tools/wincheck/WindowCapture.h"

#include <cstdio>

// Copies the given part of the window's device context into a 32-bit DIB section and returns its
// pixels row by row; the vector stays empty when the memory DC or bitmap cannot be made.
std::vector<std::uint32_t> captureArea(HWND window, RECT area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    std::vector<std::uint32_t> pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 is the window's top row, the order
    // writePpm writes.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memoryDc && bitmap && bits) {
        HGDIOBJ previous = SelectObject(memoryDc, bitmap);
        BitBlt(memoryDc, 0, 0, width, height, windowDc, area.left, area.top, SRCCOPY);
        // Flushes pending GDI work so the copy has finished before its bits are read directly.
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        pixels.assign(p, p + static_cast<std::size_t>(width) * height);
        // Keeps only 0x00RRGGBB, so two captures compare equal whenever their colours do.
        for (auto& v : pixels) v &= 0xffffff;
        // Puts the old bitmap back so the DIB section is no longer selected when it is deleted.
        SelectObject(memoryDc, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memoryDc) DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return pixels;
}

std::vector<std::uint32_t> capture(HWND window, int width, int height) {
    return captureArea(window, RECT{0, 0, width, height});
}

bool writePpm(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixels[static_cast<std::size_t>(y) * width + x];
            // Each pixel is 0x00RRGGBB, so these shifts give red, green and blue in PPM order.
            row[x * 3] = static_cast<unsigned char>(v >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(v >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(v);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}
