// tools/artgen/ArtFont.cpp: FreeType face to cairo font face.
#include "ArtFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>

#include <stdexcept>

namespace {
// One FreeType library for the process; it lives as long as any face might.
FT_Library freeType() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType did not start");
        return l;
    }();
    return library;
}

const cairo_user_data_key_t kFaceKey{};
void releaseFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}
}  // namespace

ArtFont::ArtFont(const std::string& path) {
    library = freeType();
    if (FT_New_Face(library, path.c_str(), 0, &ftFace) != 0) throw std::runtime_error("cannot open font " + path);
    cairoFace = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    // cairo may keep the face in its caches after we drop it: the FreeType face goes with it.
    if (cairo_font_face_set_user_data(cairoFace, &kFaceKey, ftFace, &releaseFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(ftFace);
        throw std::runtime_error("cannot use font " + path);
    }
}

ArtFont::~ArtFont() {
    cairo_font_face_destroy(cairoFace);
}
