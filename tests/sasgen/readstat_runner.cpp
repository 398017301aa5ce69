/*
 * Runs the readstat command on a file and turns its output into a table for the tests. A plain run
 * prints "name: value" lines, which become the metadata; a second run with "-" prints CSV, whose
 * first row gives the column names and whose other rows give the data. A run that fails is
 * recorded as a failed expectation, not thrown, so the caller goes on with whatever could be
 * parsed.
 */
#include "readstat_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sasgen::test {

ProgramResult run_program(const std::vector<std::string>& argv) {
    // argv must hold at least the program, since front() and begin() + 1 need one element.
    return veldrin::testing::RunProgram(argv.front(), {argv.begin() + 1, argv.end()});
}

bool readstat_available() {
    // The static makes the probe run once per process; later calls reuse its answer.
    static const bool available = run_program({"readstat", "--version"}).exitCode == 0;
    return available;
}

std::vector<std::vector<CsvField>> parse_csv(const std::string& csv) {
    std::vector<std::vector<CsvField>> rows;
    std::vector<CsvField> row;
    CsvField field;
    bool in_quotes = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (in_quotes) {
            // A doubled quote inside quotes stands for one: "a""b" yields a"b, and the extra ++i
            // skips the second quote.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field.text += '"';
                ++i;
            } else if (c == '"') {
                in_quotes = false;
            } else {
                field.text += c;
            }
        } else if (c == '"') {
            in_quotes = true;
            field.quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field = {};
        } else if (c == '\n') {
            row.push_back(std::move(field));
            field = {};
            rows.push_back(std::move(row));
            // A moved-from vector has no promised content, so it is emptied before the next row.
            row.clear();
        } else {
            field.text += c;
        }
    }
    // Keeps a last row that has no newline; after a final newline nothing is pending and no empty
    // row is added.
    if (!row.empty() || !field.text.empty() || field.quoted) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

ReadstatTable read_with_readstat(const std::filesystem::path& file) {
    ReadstatTable table;
    const ProgramResult meta = run_program({"readstat", file.string()});
    EXPECT_EQ(meta.exitCode, 0) << "readstat " << file << " failed: " << meta.err;
    std::istringstream lines(meta.out);
    for (std::string line; std::getline(lines, line);) {
        if (const auto colon = line.find(": "); colon != std::string::npos) {
            table.metadata[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    const ProgramResult data = run_program({"readstat", file.string(), "-"});
    EXPECT_EQ(data.exitCode, 0) << "readstat " << file << " - failed: " << data.err;
    auto rows = parse_csv(data.out);
    // Without a header row, begin() + 1 below would pass the end.
    if (rows.empty()) return table;
    for (const CsvField& f : rows.front()) table.names.push_back(f.text);
    table.rows.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
    return table;
}

}  // namespace sasgen::test
