#include "app/model_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "import/importer.h"

namespace fs = std::filesystem;

bool opensAsModel(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot);
    for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".3ds" || isImportedFormat(name.c_str());
}

std::vector<std::string> modelFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code kindError;
        // A link counts as the file it leads to; a folder named like a model does not.
        if (!it->is_regular_file(kindError)) continue;
        std::string name = it->path().filename().string();
        if (opensAsModel(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<int> stepOrder(const std::vector<std::string>& names, const std::string& shown,
                           int step) {
    const int n = int(names.size());
    std::vector<int> order;
    if (n == 0) return order;
    const auto at = std::lower_bound(names.begin(), names.end(), shown);
    const int position = int(at - names.begin());
    const bool listed = at != names.end() && *at == shown;
    if (listed && n == 1) return {position};
    // From a listed name the first is its neighbour and the last the one before it again;
    // from an unlisted one, the name at its place (Right) or before it (Left) comes first.
    const int first = listed ? position + step : step > 0 ? position : position - 1;
    const int count = listed ? n - 1 : n;
    for (int k = 0; k < count; ++k) order.push_back(((first + step * k) % n + n) % n);
    return order;
}
