// Black text on white cells in a monospace font. Every printable ASCII character is
// rendered once, when the window opens, into a cell of the font's advance by its height;
// drawing text is then a copy of cells with no font work and no allocation.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform {
namespace {

constexpr const char* kFontPackage = "fonts-dejavu-core";
// Cells of about 8 x 16 pixels: the largest size whose advance is at most this.
constexpr int32_t kWantedCellWidth = 8;
constexpr int32_t kLargestPointSize = 16;
constexpr int32_t kSmallestPointSize = 6;
constexpr int32_t kMaxCellWidth = 16;
constexpr int32_t kMaxCellHeight = 32;
// Glyph cells for the characters 32 (space) to 126 ('~'); anything else draws a space.
constexpr int32_t kFirstGlyph = 32;
constexpr int32_t kGlyphCount = 95;
constexpr uint32_t kWhite = 0x00FFFFFF;

struct FontState {
    TTF_Font* font = nullptr;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    // Cell c holds rows of kMaxCellWidth 0x00RRGGBB pixels, the first cellWidth used.
    uint32_t cells[kGlyphCount][kMaxCellHeight * kMaxCellWidth];
};

FontState fontState;

void setError(char* error, std::size_t errorSize, const char* reason) {
    if (error != nullptr && errorSize > 0) {
        std::snprintf(error, errorSize, "%s (install the package %s)", reason, kFontPackage);
    }
}

// Asks fontconfig for DejaVu Sans Mono, else for whatever "monospace" means here, and
// accepts only a font that is really monospaced.
bool findMonospaceFont(char* path, std::size_t capacity, int& index) {
    {
        [[maybe_unused]] const internal::LibraryStartup startup;
        if (!FcInit()) return false;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* file = nullptr;
    int spacing = FC_PROPORTIONAL;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                 FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch &&
                 spacing >= FC_MONO;
    if (found) {
        const std::size_t length = std::strlen(reinterpret_cast<const char*>(file));
        found = length < capacity;
        if (found) std::memcpy(path, file, length + 1);
    }
    index = 0;
    if (found) FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    return found;
}

TTF_Font* openCellSizedFont(const char* path, int index, int32_t& advance) {
    for (int32_t size = kLargestPointSize; size >= kSmallestPointSize; --size) {
        TTF_Font* font = TTF_OpenFontIndex(path, size, index);
        if (font == nullptr) return nullptr;
        int minX, maxX, minY, maxY;
        if (TTF_GlyphMetrics32(font, 'M', &minX, &maxX, &minY, &maxY, &advance) == 0 &&
            advance > 0 && advance <= kWantedCellWidth && TTF_FontHeight(font) <= kMaxCellHeight) {
            return font;
        }
        TTF_CloseFont(font);
    }
    return nullptr;
}

// Renders all printable characters as one line and cuts it at multiples of the advance,
// which for a monospaced font without kerning is where each glyph starts.
bool renderCells() {
    char line[kGlyphCount + 1];
    for (int32_t c = 0; c < kGlyphCount; ++c) line[c] = static_cast<char>(kFirstGlyph + c);
    line[kGlyphCount] = '\0';
    TTF_SetFontKerning(fontState.font, 0);
    SDL_Surface* rendered = TTF_RenderText_Shaded(fontState.font, line, SDL_Color{0, 0, 0, 255},
                                                  SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) return false;
    // Shaded output is 8 bits per pixel, indexing a palette that runs from white to black.
    const SDL_Palette* palette = rendered->format->palette;
    const auto* bytes = static_cast<const uint8_t*>(rendered->pixels);
    fontState.cellHeight = std::min(rendered->h, kMaxCellHeight);
    for (int32_t c = 0; c < kGlyphCount; ++c) {
        uint32_t* cell = fontState.cells[c];
        std::fill_n(cell, kMaxCellHeight * kMaxCellWidth, kWhite);
        for (int32_t y = 0; y < fontState.cellHeight; ++y) {
            for (int32_t x = 0; x < fontState.cellWidth; ++x) {
                const int32_t sx = c * fontState.cellWidth + x;
                if (sx >= rendered->w) break;
                const uint8_t entry = bytes[y * rendered->pitch + sx];
                const SDL_Color colour =
                    palette->colors[std::min(entry, uint8_t(palette->ncolors - 1))];
                cell[y * kMaxCellWidth + x] =
                    uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
            }
        }
    }
    SDL_FreeSurface(rendered);
    return true;
}

void drawCell(uint32_t* image, int32_t x, int32_t y, const uint32_t* cell) {
    const int32_t x0 = std::max(x, 0);
    const int32_t x1 = std::min(x + fontState.cellWidth, kWindowWidth);
    const int32_t y0 = std::max(y, 0);
    const int32_t y1 = std::min(y + fontState.cellHeight, kWindowHeight);
    if (x0 >= x1) return;
    for (int32_t row = y0; row < y1; ++row) {
        std::memcpy(image + std::ptrdiff_t{row} * kWindowWidth + x0,
                    cell + (row - y) * kMaxCellWidth + (x0 - x), std::size_t(x1 - x0) * 4);
    }
}

}  // namespace

namespace internal {

bool openFont(char* error, std::size_t errorSize) {
    char path[4096];
    int index = 0;
    if (!findMonospaceFont(path, sizeof path, index)) {
        setError(error, errorSize, "no monospace font found through fontconfig");
        return false;
    }
    fontState.font = openCellSizedFont(path, index, fontState.cellWidth);
    if (fontState.font == nullptr || fontState.cellWidth > kMaxCellWidth) {
        setError(error, errorSize, "the monospace font cannot be opened");
        closeFont();
        return false;
    }
    if (!renderCells()) {
        setError(error, errorSize, "the monospace font cannot be rendered");
        closeFont();
        return false;
    }
    return true;
}

void closeFont() {
    if (fontState.font != nullptr) TTF_CloseFont(fontState.font);
    fontState.font = nullptr;
    fontState.cellWidth = 0;
    fontState.cellHeight = 0;
}

}  // namespace internal

int32_t textCellWidth() {
    return fontState.cellWidth;
}
int32_t textCellHeight() {
    return fontState.cellHeight;
}

void drawText(int32_t x, int32_t y, const char* text, int32_t length) {
    uint32_t* image = internal::mutableWindowImage();
    if (image == nullptr || text == nullptr || fontState.cellWidth == 0) return;
    if (y >= kWindowHeight || int64_t{y} + fontState.cellHeight <= 0) return;
    for (int32_t i = 0; i < length; ++i) {
        const int64_t cellX = int64_t{x} + int64_t{i} * fontState.cellWidth;
        if (cellX >= kWindowWidth) break;
        if (cellX + fontState.cellWidth <= 0) continue;
        const auto code = static_cast<uint8_t>(text[i]);
        const int32_t glyph =
            code >= kFirstGlyph && code < kFirstGlyph + kGlyphCount ? code - kFirstGlyph : 0;
        drawCell(image, static_cast<int32_t>(cellX), y, fontState.cells[glyph]);
    }
}

}  // namespace platform
