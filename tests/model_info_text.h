// The --info text of the current file source, as a string for comparisons.
#pragma once

#include <cstdio>
#include <string>

#include "app/model_file.h"

inline std::string modelFileInfoText() {
    std::FILE* f = std::tmpfile();
    printModelFileInfo(f);
    std::string text(std::size_t(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}
