// The conversions the import makes for every text value: UTF-16 to the ANSI code page.
#include <benchmark/benchmark.h>

#include <string>

#include "winnls.h"

namespace {

void Convert(benchmark::State& state, UINT codePage, const std::u16string& text) {
    char buffer[256];
    for (auto _ : state) {
        // As a caller does it: ask for the size, then convert.
        const int size = WideCharToMultiByte(codePage, 0, text.data(), -1, nullptr, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(WideCharToMultiByte(codePage, 0, text.data(), -1, buffer, size, nullptr, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AsciiTo1252(benchmark::State& state) {
    Convert(state, 1252, u"Chevrolet Corvette Z06");
}
void BM_LatinTo1252(benchmark::State& state) {
    Convert(state, 1252, u"Citroën Déesse à Genève");
}
void BM_JapaneseTo932(benchmark::State& state) {
    Convert(state, 932, u"東京都千代田区丸の内");
}
void BM_LatinToUtf8(benchmark::State& state) {
    Convert(state, CP_UTF8, u"Citroën Déesse à Genève");
}

void BM_Utf8ToWide(benchmark::State& state) {
    const std::string text =
        "Data source: Citro\xC3\xABn D\xC3\xA9"
        "esse";
    WCHAR buffer[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, buffer, 256));
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_AsciiTo1252);
BENCHMARK(BM_LatinTo1252);
BENCHMARK(BM_JapaneseTo932);
BENCHMARK(BM_LatinToUtf8);
BENCHMARK(BM_Utf8ToWide);
