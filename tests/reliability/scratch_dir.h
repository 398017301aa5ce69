// A private folder under /tmp for one test's files, removed with its contents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veldrin::reliability {

class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

  private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// The corpus's data sets, sorted; empty when the shared folder is absent.
std::vector<std::filesystem::path> CorpusFiles();

}  // namespace veldrin::reliability
