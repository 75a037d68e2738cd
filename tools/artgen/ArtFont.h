// tools/artgen/ArtFont.h: one TrueType face opened by file path through FreeType, as a cairo
// font face. Fonts are never looked up through the system's font configuration, so the artwork
// comes out the same on every machine with the same font files.
#pragma once

#include <string>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

class ArtFont {
public:
    // Throws std::runtime_error when the file cannot be opened as a font.
    explicit ArtFont(const std::string& path);
    ArtFont(const ArtFont&) = delete;
    ArtFont& operator=(const ArtFont&) = delete;
    ~ArtFont();

    cairo_font_face_t* face() const { return cairoFace; }

private:
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
};
