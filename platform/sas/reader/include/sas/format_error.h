// The one failure the reader raises: the file is not a SAS data set, or it
// is damaged. The message says what and where, in plain words.
#pragma once

#include <stdexcept>
#include <string>

namespace sas {

class FormatError : public std::runtime_error {
  public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace sas
