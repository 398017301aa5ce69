// The shared corpus of real data sets, which tests skip without.
#pragma once

#include <filesystem>
#include <vector>

namespace veldrin::testing {

// The folder of the corpus; its answers are in expected/ beside the files.
std::filesystem::path CorpusFolder();
// Its data sets, by name, with no link or .. in their paths (they become Windows
// paths); none when the shared folder is absent.
std::vector<std::filesystem::path> CorpusDataSets();

}  // namespace veldrin::testing
