// The kernel's cost per value in CSV: a real formatted (by the kinds of value
// that data hold), and a table's fields printed, as an answer's tokens reach the
// result format. Under callgrind (--toggle-collect='*BM_*'), instructions per value.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "language/code_page.h"
#include "printers/output_buffer.h"
#include "printers/real_format.h"
#include "printers/result_format.h"
#include "sasgen/random.h"

namespace {

using minikernel::FormatRealNumber;
using minikernel::realTextSize;

// Texts in UTF-8, which has no lead bytes of two-byte characters.
class Utf8 final : public minikernel::CodePage {
  public:
    bool IsLeadByte(unsigned char) const override { return false; }
    void AppendUtf8(std::string_view text, std::string& utf8) const override { utf8.append(text); }
};

using sasgen::Random;

constexpr std::size_t kValueCount = 4096;

template <typename Make>
std::vector<double> Values(Make make) {
    Random random;
    std::vector<double> values(kValueCount);
    for (double& value : values) {
        value = make(random);
    }
    return values;
}

void Format(benchmark::State& state, const std::vector<double>& values) {
    char text[realTextSize];
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatRealNumber(values[at], text));
        benchmark::ClobberMemory();
        at = (at + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Row numbers and quantities: whole numbers.
void BM_RealWhole(benchmark::State& state) {
    static const auto values = Values([](Random& r) { return static_cast<double>(r.next() % 1000000); });
    Format(state, values);
}
// Prices: two decimals.
void BM_RealPrice(benchmark::State& state) {
    static const auto values = Values([](Random& r) { return static_cast<double>(r.next() % 100000) / 100.0; });
    Format(state, values);
}
// Scores: eighths.
void BM_RealEighths(benchmark::State& state) {
    static const auto values = Values([](Random& r) { return std::round((r.unit() - 0.5) * 2000.0) / 8.0 + 0.125; });
    Format(state, values);
}
// Ratios: 53 random bits below 1, of 16 and 17 digits.
void BM_RealRatio(benchmark::State& state) {
    static const auto values = Values([](Random& r) { return r.unit(); });
    Format(state, values);
}
// Measurements: 15 to 17 digits, from 1e-3 to 1e6.
void BM_RealMeasured(benchmark::State& state) {
    static const auto values = Values([](Random& r) { return std::pow(10.0, -3 + 9 * r.unit()); });
    Format(state, values);
}

// A table of rows of `fields` fields, printed in CSV to /dev/null as its tokens come.
template <typename Field>
void PrintTable(benchmark::State& state, std::size_t fields, const Field& field) {
    const int fd = open("/dev/null", O_WRONLY);
    {
        minikernel::OutputBuffer out(fd);
        const Utf8 codePage;
        const auto format = minikernel::MakeResultFormat(minikernel::Format::Csv, out, codePage);
        std::size_t at = 0;
        for (auto _ : state) {
            state.PauseTiming();
            format->BeginResult();
            format->Function(1000);
            format->Symbol("List");
            state.ResumeTiming();
            for (int row = 0; row < 1000; ++row) {
                format->Function(fields);
                format->Symbol("List");
                for (std::size_t i = 0; i < fields; ++i) {
                    field(*format, at++);
                }
                format->PartEnded();
            }
            state.PauseTiming();
            format->EndResult();
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * 1000 * static_cast<std::int64_t>(fields));
    }
    close(fd);
}

void BM_CsvTexts(benchmark::State& state) {
    static const std::vector<std::string> texts = {"Berlin",     "oat milk 1l", "K24900", "Y", "delivered late",
                                                   "Copenhagen", "tea",         "K3795",  "N", "whole wheat bread"};
    PrintTable(state, texts.size(),
               [](minikernel::ResultFormat& format, std::size_t at) { format.String(texts[at % texts.size()]); });
}

void BM_CsvReals(benchmark::State& state) {
    static const auto values = Values([](Random& r) {
        const std::uint64_t kind = r.next() % 4;
        return kind == 0   ? static_cast<double>(r.next() % 1000)
               : kind == 1 ? static_cast<double>(r.next() % 100000) / 100.0
               : kind == 2 ? std::round((r.unit() - 0.5) * 2000.0) / 8.0
                           : r.unit();
    });
    PrintTable(state, 10,
               [](minikernel::ResultFormat& format, std::size_t at) { format.Real(values[at % values.size()]); });
}

// MINIKERNEL_BENCH_ITERATIONS=n runs each benchmark n times, no more, no fewer: under
// callgrind, its instructions over n are those of one value (for the tables, of 1,000
// rows).
const int kRegistered = [] {
    const char* fixed = std::getenv("MINIKERNEL_BENCH_ITERATIONS");
    const long iterations = fixed != nullptr ? std::atol(fixed) : 0;
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"BM_RealWhole", BM_RealWhole}, {"BM_RealPrice", BM_RealPrice},       {"BM_RealEighths", BM_RealEighths},
        {"BM_RealRatio", BM_RealRatio}, {"BM_RealMeasured", BM_RealMeasured}, {"BM_CsvTexts", BM_CsvTexts},
        {"BM_CsvReals", BM_CsvReals},
    };
    for (const auto& [name, function] : benchmarks) {
        benchmark::internal::Benchmark* added = benchmark::RegisterBenchmark(name, function);
        if (iterations > 0) {
            added->Iterations(iterations);
        }
    }
    return 0;
}();

}  // namespace
