// The bytes of a data file, and the shared corpus (corpus.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus.h"

namespace veldrin::testing {

// The bytes of a file, whole.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

}  // namespace veldrin::testing
