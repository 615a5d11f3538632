// LoadLines on data files of three shapes: a move table of 50 MB (about 870,000 lines), one at the
// line limit (1,000,000 lines of 64 bytes), and two that are all lines and no bytes: 64 MiB of line
// breaks and 64 MiB of one-byte lines. Against the straightforward form in the same run: the whole
// file read, then one string a line. Time a load and the peak resident memory it adds.
//
//   load_bench [--benchmark_repetitions=5]

#include "ProcessStatus.h"
#include "data/Failure.h"
#include "data/MoveData.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace zelkomo;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

/// A move line of about 60 bytes: a Shift-JIS name padded to 32 bytes, the damage in bytes 33..40
/// and free text.
std::string tableLine(std::size_t i) {
    char line[96];
    std::snprintf(line, sizeof line, "%-32s%8zu  \x92\xC7\x8C\x82 %06zu", "\x8B\x5A", i % 1000,
                  i); // "技", "追撃"
    return line;
}

/// Move lines joined by CR LF until there are at least bytes of them.
std::string tableBytes(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 128);
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += tableLine(i) + "\r\n";
    return text;
}

/// lines move lines of 62 bytes and a CR LF each.
std::string linesAtTheLimit(std::size_t lines) {
    std::string text;
    text.reserve(lines * 64);
    for (std::size_t i = 0; i < lines; ++i)
        text += tableLine(i).substr(0, 56) + "      \r\n";
    return text;
}

/// How much fn adds to the resident memory at its peak, in MiB.
template <typename Fn> double peakGrowthMib(const Fn& fn) {
    return static_cast<double>(testsupport::PeakGrowthKib(fn)) / 1024;
}

std::string wholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// The straightforward form: one string a line.
std::vector<std::string> stringPerLine(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::size_t end = std::min(text.size(), text.find('\0'));
    while (start < end) {
        std::size_t stop = text.find_first_of("\r\n", start);
        if (stop == std::string::npos || stop > end) {
            lines.emplace_back(text, start, end - start);
            break;
        }
        lines.emplace_back(text, start, stop - start);
        start = stop + 1;
        if (text[stop] == '\r' && start < end && text[start] == '\n')
            ++start;
    }
    return lines;
}

/// The program's load: the lines, or 0 when it refuses the file for its lines.
std::size_t programLoad(const std::string& path) {
    try {
        return LoadLines(path).size();
    } catch (const TooManyLinesFailure&) {
        return 0;
    }
}

/// expected: the lines the file holds, or 0 when the program refuses it for its lines.
void program(benchmark::State& state, const std::string& path, std::size_t expected) {
    for ([[maybe_unused]] auto _ : state) {
        if (programLoad(path) != expected)
            state.SkipWithError("wrong line count");
    }
    state.counters["peak_MiB"] = peakGrowthMib([&path] { benchmark::DoNotOptimize(programLoad(path)); });
    if (expected != 0)
        state.counters["held_MiB"] = static_cast<double>(LoadLines(path).memoryBytes()) / kMiB;
}

void straightforward(benchmark::State& state, const std::string& path, std::size_t expected) {
    std::size_t count = 0;
    for ([[maybe_unused]] auto _ : state)
        count = stringPerLine(wholeFile(path)).size();
    if (expected != 0 && count != expected)
        state.SkipWithError("wrong line count");
    state.counters["peak_MiB"] =
        peakGrowthMib([&path] { benchmark::DoNotOptimize(stringPerLine(wholeFile(path)).size()); });
    state.counters["lines"] = static_cast<double>(count);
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
    struct Shape {
        const char* name;
        std::string text;
        std::size_t lines; // 0: more than the program takes
    };
    const std::string table = tableBytes(50 * kMiB);
    std::string oneByteLines;
    for (std::size_t i = 0; i < kDataFileLimit / 2; ++i)
        oneByteLines += "a\n";
    const Shape shapes[] = {
        {"Table50MB", table, stringPerLine(table).size()},
        {"AtLineLimit", linesAtTheLimit(kDataLineLimit), kDataLineLimit},
        {"Breaks64MiB", std::string(kDataFileLimit, '\n'), 0},
        {"OneByteLines64MiB", oneByteLines, 0},
    };
    for (const Shape& shape : shapes) {
        const std::string path = (dir / (std::string(shape.name) + ".txt")).string();
        std::ofstream(path, std::ios::binary)
            .write(shape.text.data(), static_cast<std::streamsize>(shape.text.size()));
        std::printf("%s: %zu bytes\n", shape.name, shape.text.size());
        benchmark::RegisterBenchmark((std::string("LoadLines/") + shape.name).c_str(), program, path,
                                     shape.lines)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("StringPerLine/") + shape.name).c_str(), straightforward,
                                     path, shape.lines)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(shape.lines == 0 ? 1 : 5);
    }
    // What making the files left in the allocator would otherwise serve the first loads.
    ::malloc_trim(0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
