#include "file_contents.h"

#include <fstream>
#include <iterator>

namespace veldrin::testing {

std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    const std::string text = ReadFileText(path);
    return {text.begin(), text.end()};
}

}  // namespace veldrin::testing
