// A fresh folder under /tmp for one test's files, removed with its contents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veldrin::testing {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes the bytes to the file `name` in the folder; answers the file's path.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

  private:
    std::filesystem::path path_;
};

}  // namespace veldrin::testing
