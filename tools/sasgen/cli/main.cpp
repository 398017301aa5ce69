// sasgen: writes .sas7bdat files from a JSON description, or benchmark tables of any size.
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

template <typename T>
T number_arg(std::string_view flag, std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) {
        throw UsageError{std::string(flag) + " takes a whole number, not \"" + std::string(text) + "\""};
    }
    return value;
}

int run_bench(const std::vector<std::string_view>& args) {
    std::optional<std::uint64_t> rows;
    std::size_t columns = 10;
    sasgen::Options options;
    options.page_size = 65536;
    std::optional<std::string_view> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= args.size()) throw UsageError{std::string(a) + " needs a value"};
            return args[++i];
        };
        if (a == "--bench")
            rows = number_arg<std::uint64_t>(a, value());
        else if (a == "--columns")
            columns = number_arg<std::size_t>(a, value());
        else if (a == "--page-size")
            options.page_size = number_arg<std::uint32_t>(a, value());
        else if (a == "--compression") {
            const std::string_view c = value();
            if (c == "char")
                options.compression = sasgen::Compression::Char;
            else if (c != "none")
                throw UsageError{"--compression takes none or char"};
        } else if (a == "--encoding") {
            const std::string_view e = value();
            const auto code = sasgen::encoding_code(e);
            if (!code) throw UsageError{"unknown encoding \"" + std::string(e) + "\""};
            options.encoding = *code;
        } else if (!a.starts_with("--") && !out)
            out = a;
        else
            throw UsageError{"unexpected argument \"" + std::string(a) + "\""};
    }
    if (!rows || !out) throw UsageError{"--bench needs ROWS and an output file"};
    sasgen::cli::write_bench(*rows, columns, options, std::string(*out));
    return 0;
}

int run_hostile(const std::vector<std::string_view>& args) {
    std::optional<sasgen::Hostile> kind;
    sasgen::HostileOptions options;
    std::optional<std::string_view> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= args.size()) throw UsageError{std::string(a) + " needs a value"};
            return args[++i];
        };
        if (a == "--hostile") {
            const std::string_view name = value();
            kind = sasgen::hostile_kind(name);
            if (!kind) throw UsageError{"unknown kind of hostile data set \"" + std::string(name) + "\""};
        } else if (a == "--pages")
            options.pages = number_arg<std::uint32_t>(a, value());
        else if (a == "--page-size")
            options.page_size = number_arg<std::uint32_t>(a, value());
        else if (a == "--width")
            options.width = number_arg<std::uint32_t>(a, value());
        else if (!a.starts_with("--") && !out)
            out = a;
        else
            throw UsageError{"unexpected argument \"" + std::string(a) + "\""};
    }
    if (!kind || !out) throw UsageError{"--hostile needs a kind and an output file"};
    const std::vector<std::uint8_t> bytes = sasgen::hostile_data_set(*kind, options);
    std::ofstream file{std::string(*out), std::ios::binary};
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + std::string(*out));
    return 0;
}

int run_json(std::string_view in, std::string_view out) {
    if (in == "-") {
        sasgen::cli::write_from_json(std::cin, std::string(out));
        return 0;
    }
    std::ifstream file{std::string(in), std::ios::binary};
    if (!file) throw std::runtime_error("cannot open " + std::string(in));
    sasgen::cli::write_from_json(file, std::string(out));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (!args.empty() && args[0] == "--bench") return run_bench(args);
        if (!args.empty() && args[0] == "--hostile") return run_hostile(args);
        if (args.size() == 2 && !args[0].starts_with("--")) return run_json(args[0], args[1]);
        throw UsageError{"expected an input and an output file"};
    } catch (const UsageError& e) {
        std::cerr << "sasgen: " << e.message << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sasgen: " << e.what() << "\n";
        return 1;
    }
}
