// Where a data set's bytes come from: a file (posix/, windows/), or a buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace sas::detail {

class Source {
  public:
    virtual ~Source() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills out from offset; the caller keeps within Size().
    virtual void Read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

// Throws FormatError when the file cannot be opened.
std::unique_ptr<Source> OpenFileSource(const std::string& hostPath, const std::string& displayName);
std::unique_ptr<Source> MemorySource(std::span<const std::uint8_t> bytes);

}  // namespace sas::detail
