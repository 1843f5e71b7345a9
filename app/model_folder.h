// The model files beside the shown one, for Left and Right: every file in its folder of a
// format the program opens (.3ds and the importer's, in any case), in the order of their
// names.
#pragma once

#include <string>
#include <vector>

// True for a name ending in .3ds or one of the importer's extensions, in any case.
bool opensAsModel(const std::string& name);

// The names (not paths) of the regular files in `folder` that opensAsModel, sorted byte
// by byte. Empty when the folder cannot be read.
std::vector<std::string> modelFilesIn(const std::string& folder);

// Where Left (step -1) or Right (step +1) goes from `shown` among `names` (sorted): the
// indices to try, in order, until one opens. From a name in the list, every other name
// once, wrapping around; from a name not in it (removed, renamed, or of no format in the
// list), every name, starting at the first after it (Right) or the last before it (Left).
// A list of the shown name alone gives that name, to read it again.
std::vector<int> stepOrder(const std::vector<std::string>& names, const std::string& shown,
                           int step);
