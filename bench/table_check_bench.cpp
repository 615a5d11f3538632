// The table check against the plain ways of doing the same:
//  - a 50 MB move table: CheckMoveTable on its bytes, against splitting the lines and converting each
//    one as the search does, catching its failures (which finds the refused lines alone), and against
//    LoadLines, the read the check comes with;
//  - a character list of a million lines, none of whose tables is there: CheckCharacterList with the
//    folder listed once (MoveTableFolder), against a look-up on the disk for each key
//    (MoveTableExists).
//
//   table_check_bench [--benchmark_repetitions=5]

#include "data/Failure.h"
#include "data/MoveData.h"
#include "data/MoveTableFolder.h"
#include "data/TableCheck.h"
#include "data/Unitini.h"
#include "search/ComboSearch.h"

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
constexpr int kCharacters = 1'000'000;

/// A move line of about 60 bytes: a Shift-JIS name padded to 32 bytes, the damage in bytes 33..40
/// and free text; one line in a hundred has a damage that is no integer.
std::string tableLine(std::size_t i) {
    char line[96];
    std::snprintf(line, sizeof line, "%-32s%7zu%c  \x92\xC7\x8C\x82 %06zu", "\x8B\x5A", i % 1000,
                  i % 100 == 0 ? 'O' : '0', i); // "技", "追撃"
    return line;
}

std::string tableBytes() {
    std::string bytes;
    bytes.reserve(kTableBytes + 128);
    for (std::size_t i = 0; bytes.size() < kTableBytes; ++i)
        bytes += tableLine(i) + "\r\n";
    return bytes;
}

std::string characterList() {
    std::string bytes;
    for (int i = 0; i < kCharacters; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "c%07d \x83\x4C\x83\x83\x83\x89\r\n", i); // "キャラ"
        bytes += line;
    }
    return bytes;
}

void checkMoveTable(benchmark::State& state, const std::string& bytes, std::size_t refused) {
    if (CheckMoveTable("t.txt", bytes).problems.size() != refused) {
        state.SkipWithError("wrong problem count");
        return;
    }
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(CheckMoveTable("t.txt", bytes).problems.data());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

std::size_t refusedLines(const std::string& bytes) {
    std::size_t refused = 0;
    for (const std::string_view line : SplitLines(bytes)) {
        try {
            MakeWazaTableRec(line);
        } catch (const ConversionFailure&) {
            ++refused;
        }
    }
    return refused;
}

void convertEveryLine(benchmark::State& state, const std::string& bytes, std::size_t refused) {
    for ([[maybe_unused]] auto _ : state) {
        if (refusedLines(bytes) != refused)
            state.SkipWithError("wrong problem count");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void loadLines(benchmark::State& state, const std::string& path, std::size_t bytes) {
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(LoadLines(path).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void checkCharacters(benchmark::State& state, const std::string& list, const std::string& dir, bool listed) {
    ProgramDir = dir;
    for ([[maybe_unused]] auto _ : state) {
        TableCheck check;
        if (listed) {
            const MoveTableFolder folder(dir);
            check = CheckCharacterList("chr.txt", list,
                                       [&folder](std::string_view key) { return folder.holds(key); });
        } else {
            check = CheckCharacterList("chr.txt", list,
                                       [](std::string_view key) { return MoveTableExists(key); });
        }
        if (check.problems.size() != static_cast<std::size_t>(kCharacters - 1))
            state.SkipWithError("wrong problem count");
    }
    state.counters["lines"] = kCharacters;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);

    std::string pattern = (std::filesystem::temp_directory_path() / "zelkomo-check-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    const std::string table = tableBytes();
    const std::string tablePath = (dir / "table.txt").string();
    std::ofstream(tablePath, std::ios::binary)
        .write(table.data(), static_cast<std::streamsize>(table.size()));
    // Only the last character has a table.
    std::ofstream((dir / "c0999999.txt").string()) << "x";
    const std::string list = characterList();
    const std::size_t refused = refusedLines(table);
    std::printf("table: %zu bytes, %zu lines refused; list: %d lines\n", table.size(), refused, kCharacters);

    benchmark::RegisterBenchmark("CheckMoveTable/50MB", checkMoveTable, table, refused)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ConvertEveryLine/50MB", convertEveryLine, table, refused)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("LoadLines/50MB", loadLines, tablePath, table.size())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("CheckCharacterList/folder listed once", checkCharacters, list,
                                 dir.string() + "/", true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("CheckCharacterList/look-up per key", checkCharacters, list,
                                 dir.string() + "/", false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
