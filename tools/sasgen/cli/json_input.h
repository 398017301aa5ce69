// Writes a data set described in JSON: encoding, compression, columns and rows.
#pragma once

#include <filesystem>
#include <istream>

namespace sasgen::cli {

// Throws std::runtime_error (or sasgen::WriteError) naming the part of the input at fault.
void write_from_json(std::istream& in, const std::filesystem::path& out);

}  // namespace sasgen::cli
