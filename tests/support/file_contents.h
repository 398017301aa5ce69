// A file's contents, whole: as text, or as bytes for a data set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veldrin::testing {

// Empty when the file cannot be read: a test compares what it finds.
std::string ReadFileText(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace veldrin::testing
