// LoadLines on a 50 MB move table: megabytes per second and time per load, against splitting the
// same bytes already in memory. The table is written once into a temporary directory at start and
// removed at exit.
//
//   load_bench [--benchmark_repetitions=5]

#include "data/MoveData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zelkomo;

namespace {

constexpr std::size_t kTableBytes = 50u << 20;

/// A move line of about 60 bytes: a Shift-JIS name padded to 32 bytes, the damage in bytes 33..40
/// and free text.
std::string tableLine(std::size_t i) {
    char line[96];
    std::snprintf(line, sizeof line, "%-32s%8zu  \x92\xC7\x8C\x82 %06zu", "\x8B\x5A", i % 1000,
                  i); // "技", "追撃"
    return line;
}

/// At least kTableBytes of move lines joined by CR LF.
std::string tableBytes(std::size_t& lineCount) {
    std::string bytes;
    bytes.reserve(kTableBytes + 128);
    for (lineCount = 0; bytes.size() < kTableBytes; ++lineCount)
        bytes += tableLine(lineCount) + "\r\n";
    return bytes;
}

void loadLines(benchmark::State& state, const std::string& path, std::size_t bytes, std::size_t lineCount) {
    if (LoadLines(path).size() != lineCount) {
        state.SkipWithError("wrong line count");
        return;
    }
    for ([[maybe_unused]] auto _ : state) {
        std::vector<std::string> lines = LoadLines(path);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["lines"] = static_cast<double>(lineCount);
}

void splitLines(benchmark::State& state, const std::string& text, std::size_t lineCount) {
    if (SplitLines(text).size() != lineCount) {
        state.SkipWithError("wrong line count");
        return;
    }
    for ([[maybe_unused]] auto _ : state) {
        std::vector<std::string> lines = SplitLines(text);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["lines"] = static_cast<double>(lineCount);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);

    std::string pattern = (std::filesystem::temp_directory_path() / "zelkomo-load-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    const std::string path = (dir / "table.txt").string();
    std::size_t lineCount = 0;
    const std::string text = tableBytes(lineCount);
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    std::printf("table: %zu bytes, %zu lines\n", text.size(), lineCount);

    benchmark::RegisterBenchmark("LoadLines/50MB", loadLines, path, text.size(), lineCount)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("SplitLines/50MB", splitLines, text, lineCount)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
