// sasgen: writes .sas7bdat files from a JSON description, or benchmark tables of any size.
#include <CLI/CLI.hpp>

#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_data.h"
#include "json_input.h"
#include "sasgen/hostile.h"
#include "sasgen/writer.h"

namespace {

constexpr std::string_view kUsage =
    "usage: sasgen IN.json OUT.sas7bdat\n"
    "       sasgen --bench ROWS [--columns N] [--compression none|char] [--encoding NAME]\n"
    "              [--page-size BYTES] OUT.sas7bdat\n"
    "       sasgen --hostile KIND [--pages N] [--page-size BYTES] [--width BYTES] OUT.sas7bdat\n"
    "IN.json may be - for standard input; see docs/sasgen.md for its form.\n";

struct UsageError {
    std::string message;
};

// CLI11 reads unsigned numbers with strtoull in base 0, so -1 would wrap round to a
// huge count, too large a number would stand for the largest, 010 would be octal
// and 0x10 hex. Only a plain decimal in T's range passes, written back without
// leading zeros for CLI11 to read as it is.
template <typename T>
CLI::Validator whole_number() {
    return {[](std::string& text) -> std::string {
                T value{};
                const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (ec != std::errc{} || end != text.data() + text.size())
                    return "takes a whole number, not \"" + text + "\"";
                text = std::to_string(value);
                return {};
            },
            ""};
}

// A name that lookup knows; what says what kind of name it is when it is not known.
template <typename Lookup>
CLI::Validator known_name(Lookup lookup, std::string what) {
    return {[lookup, what](std::string& name) -> std::string {
                return lookup(name) ? std::string() : "unknown " + what + " \"" + name + "\"";
            },
            ""};
}

struct CommandLine {
    std::optional<std::uint64_t> bench_rows;
    std::size_t columns = 10;
    std::string compression = "none";
    std::optional<std::string> encoding;
    std::optional<std::string> hostile;
    std::optional<std::uint32_t> page_size;  // unset: the default of --bench or of --hostile
    sasgen::HostileOptions hostile_options;
    std::vector<std::string> files;
};

// Options may come in any order and as --name=value; a repeated one takes its last value.
CommandLine parse(int argc, char** argv) {
    CommandLine line;
    CLI::App app{"", "sasgen"};
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    CLI::Option* bench =
        app.add_option("--bench", line.bench_rows)->type_name("ROWS")->transform(whole_number<std::uint64_t>());
    CLI::Option* hostile = app.add_option("--hostile", line.hostile)
                               ->type_name("KIND")
                               ->check(known_name(sasgen::hostile_kind, "kind of hostile data set"));
    bench->excludes(hostile);
    app.add_option("--columns", line.columns)->type_name("N")->transform(whole_number<std::size_t>())->needs(bench);
    app.add_option("--compression", line.compression)
        ->type_name("none|char")
        ->check(CLI::Validator(
            [](std::string& name) -> std::string {
                return name == "none" || name == "char" ? std::string() : "takes none or char, not \"" + name + "\"";
            },
            ""))
        ->needs(bench);
    app.add_option("--encoding", line.encoding)
        ->type_name("NAME")
        ->check(known_name(sasgen::encoding_code, "encoding"))
        ->needs(bench);
    app.add_option("--page-size", line.page_size)->type_name("BYTES")->transform(whole_number<std::uint32_t>());
    app.add_option("--pages", line.hostile_options.pages)
        ->type_name("N")
        ->transform(whole_number<std::uint32_t>())
        ->needs(hostile);
    app.add_option("--width", line.hostile_options.width)
        ->type_name("BYTES")
        ->transform(whole_number<std::uint32_t>())
        ->needs(hostile);
    app.add_option("files", line.files);
    app.parse(argc, argv);

    const bool from_json = !line.bench_rows && !line.hostile;
    if (from_json && line.page_size) throw UsageError{"--page-size needs --bench or --hostile"};
    const std::size_t wanted = from_json ? 2 : 1;
    if (line.files.size() > wanted) throw UsageError{"unexpected argument \"" + line.files[wanted] + "\""};
    if (line.files.size() < wanted) {
        throw UsageError{from_json         ? "expected an input and an output file"
                         : line.bench_rows ? "--bench needs an output file"
                                           : "--hostile needs an output file"};
    }
    return line;
}

int run_bench(const CommandLine& line) {
    sasgen::Options options;
    options.page_size = line.page_size.value_or(65536);
    if (line.compression == "char") options.compression = sasgen::Compression::Char;
    if (line.encoding) options.encoding = *sasgen::encoding_code(*line.encoding);
    sasgen::cli::write_bench(*line.bench_rows, line.columns, options, line.files[0]);
    return 0;
}

int run_hostile(const CommandLine& line) {
    sasgen::HostileOptions options = line.hostile_options;
    if (line.page_size) options.page_size = *line.page_size;
    const std::vector<std::uint8_t> bytes = sasgen::hostile_data_set(*sasgen::hostile_kind(*line.hostile), options);
    const std::string& out = line.files[0];
    std::ofstream file{out, std::ios::binary};
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + out);
    return 0;
}

int run_json(const std::string& in, const std::string& out) {
    if (in == "-") {
        sasgen::cli::write_from_json(std::cin, out);
        return 0;
    }
    std::ifstream file{in, std::ios::binary};
    if (!file) throw std::runtime_error("cannot open " + in);
    sasgen::cli::write_from_json(file, out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const CommandLine line = parse(argc, argv);
        if (line.bench_rows) return run_bench(line);
        if (line.hostile) return run_hostile(line);
        return run_json(line.files[0], line.files[1]);
    } catch (const CLI::CallForHelp&) {
        std::cout << kUsage;
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "sasgen: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const UsageError& e) {
        std::cerr << "sasgen: " << e.message << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sasgen: " << e.what() << "\n";
        return 1;
    }
}
