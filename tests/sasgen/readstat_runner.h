// Reads a data set back with the readstat command, an independent reader.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"
#include "scratch_folder.h"

namespace sasgen::test {

using ProgramResult = veldrin::testing::ProgramRun;

// Runs argv[0] from PATH (or a path) without a shell and collects its output.
ProgramResult run_program(const std::vector<std::string>& argv);

bool readstat_available();

struct CsvField {
    bool quoted = false;  // readstat quotes texts and leaves missing numbers as empty, unquoted fields
    std::string text;
};

struct ReadstatTable {
    std::map<std::string, std::string> metadata;  // "Columns", "Rows", "Text encoding", ...
    std::vector<std::string> names;
    std::vector<std::vector<CsvField>> rows;
};

// Fails the calling test (and returns an empty table) when readstat cannot read the file.
ReadstatTable read_with_readstat(const std::filesystem::path& file);

std::vector<std::vector<CsvField>> parse_csv(const std::string& csv);

using TempDir = veldrin::testing::ScratchFolder;

}  // namespace sasgen::test
