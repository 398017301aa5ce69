#include "readstat_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace sasgen::test {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sasgen-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ProgramResult run_program(const std::vector<std::string>& argv) {
    TempDir capture;
    const std::string out_path = (capture / "out").string();
    const std::string err_path = (capture / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    ProgramResult result;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = "cannot start " + argv[0];
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

bool readstat_available() {
    static const bool available = run_program({"readstat", "--version"}).exit_code == 0;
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
            row.clear();
        } else {
            field.text += c;
        }
    }
    if (!row.empty() || !field.text.empty() || field.quoted) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

ReadstatTable read_with_readstat(const std::filesystem::path& file) {
    ReadstatTable table;
    const ProgramResult meta = run_program({"readstat", file.string()});
    EXPECT_EQ(meta.exit_code, 0) << "readstat " << file << " failed: " << meta.err;
    std::istringstream lines(meta.out);
    for (std::string line; std::getline(lines, line);) {
        if (const auto colon = line.find(": "); colon != std::string::npos) {
            table.metadata[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    const ProgramResult data = run_program({"readstat", file.string(), "-"});
    EXPECT_EQ(data.exit_code, 0) << "readstat " << file << " - failed: " << data.err;
    auto rows = parse_csv(data.out);
    if (rows.empty()) return table;
    for (const CsvField& f : rows.front()) table.names.push_back(f.text);
    table.rows.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
    return table;
}

}  // namespace sasgen::test
