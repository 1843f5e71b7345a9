// File names as the readers and writers choose formats by them.
#pragma once

#include <cstddef>
#include <string_view>

// True when `path` ends in `extension` (lower case, with its dot), the path in any letter
// case: "MODEL.OBJ" has ".obj". ASCII only, as extensions are.
constexpr bool hasExtension(std::string_view path, std::string_view extension) {
    if (path.size() < extension.size()) return false;
    const std::string_view tail = path.substr(path.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
        if (c != extension[i]) return false;
    }
    return true;
}
