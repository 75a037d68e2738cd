// tools/artgen/PamFile.h: writes a drawn picture as the Netpbm file the packer reads.
#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

class PamFile {
public:
    // depth 32: P7 RGB_ALPHA with straight alpha, fully transparent pixels white; depth 24: P6
    // RGB (the picture should be opaque; any alpha is dropped). Throws std::runtime_error when
    // the file cannot be written.
    static void write(cairo_surface_t* surface, int depth, const std::string& path);
};
