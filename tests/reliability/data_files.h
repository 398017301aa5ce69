// Data files for the tests: the bytes of one, and the shared corpus.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veldrin::testing {

// The bytes of a file, whole.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// The corpus's data sets, sorted; empty when the shared folder is absent.
std::vector<std::filesystem::path> CorpusFiles();

}  // namespace veldrin::testing
