// The file being written; removed again unless the write is committed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace sasgen {

class OutputFile {
  public:
    explicit OutputFile(std::filesystem::path path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void append(std::span<const std::uint8_t> bytes);
    void overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Closes the file and keeps it.
    void commit();

  private:
    [[noreturn]] void fail(const char* what) const;

    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace sasgen
