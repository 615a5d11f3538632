// Data files no reader should take whole: a settings file of 2 GiB, one at its 1 MiB limit, a link
// to a file that streams without end (/proc/self/pagemap), and a move table of 2 GiB. Each is read
// the program's way (a bound enforced while reading, the settings read once) and the straightforward
// way (every file read whole, the settings file once per key), in the same run. Large files are
// sparse, so they cost no disk.
//
//   bounded_read_bench [--settings_mib=N] [--benchmark_repetitions=5]
//
// --settings_mib sets the size of the large settings file the straightforward way reads fourteen
// times (default 256; the program's way ignores any size past the limit the same).

#include "ProcessStatus.h"
#include "data/Failure.h"
#include "data/FileRead.h"
#include "data/IniFile.h"
#include "data/MoveData.h"
#include "data/Unitini.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zelkomo;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

/// Peak resident memory since the last reset, in MiB.
double peakMib() {
    return static_cast<double>(testsupport::StatusKb("VmHWM")) / 1024;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// The fourteen lookups of the start-up.
const std::pair<const char*, const char*> kKeys[] = {
    {"hit", "normal"},  {"hit", "counter"}, {"hit", "kouka"},   {"hit", "half"},    {"hit", "bound"},
    {"hit", "wallhit"}, {"airhit", "hit1"}, {"airhit", "hit2"}, {"airhit", "hit3"}, {"airhit", "hit4"},
    {"airhit", "hit5"}, {"airhit", "hit6"}, {"airhit", "hit7"}, {"airhit", "hit8"},
};

/// The whole file, however large, as a reader without a bound takes it.
std::string wholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    char buffer[1 << 16];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
    return bytes;
}

/// The straightforward settings read: the file opened and read whole for every key.
void fourteenWholeReads(const std::string& path) {
    for (const auto& [section, key] : kKeys) {
        std::string value = LookUpProfileString(ProfileText(wholeFile(path)), section, key, "1.00");
        benchmark::DoNotOptimize(value.data());
    }
}

void settingsProgram(benchmark::State& state, const std::string& path, SettingsFileState expected) {
    IniFileName = path;
    resetPeak();
    for ([[maybe_unused]] auto _ : state) {
        if (ReadCorrectionSettings() != expected)
            state.SkipWithError("unexpected state");
    }
    state.counters["peak_MiB"] = peakMib();
}

void settingsStraightforward(benchmark::State& state, const std::string& path) {
    resetPeak();
    for ([[maybe_unused]] auto _ : state)
        fourteenWholeReads(path);
    state.counters["peak_MiB"] = peakMib();
}

void loadProgram(benchmark::State& state, const std::string& path) {
    resetPeak();
    for ([[maybe_unused]] auto _ : state) {
        try {
            LoadLines(path);
            state.SkipWithError("read whole");
        } catch (const FileTooLargeFailure&) {
        }
    }
    state.counters["peak_MiB"] = peakMib();
}

void loadStraightforward(benchmark::State& state, const std::string& path) {
    resetPeak();
    for ([[maybe_unused]] auto _ : state) {
        LineList lines = SplitLines(wholeFile(path));
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["peak_MiB"] = peakMib();
}

/// A read without a bound of a file that never ends, stopped after one second: how fast it grows.
void streamStraightforward(benchmark::State& state, const std::string& path) {
    resetPeak();
    double gathered = 0;
    for ([[maybe_unused]] auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        std::string bytes;
        char buffer[1 << 16];
        const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < stop && file.read(buffer, sizeof buffer))
            bytes.append(buffer, sizeof buffer);
        gathered = static_cast<double>(bytes.size()) / kMiB;
    }
    state.counters["MiB_after_1s"] = gathered;
    state.counters["peak_MiB"] = peakMib();
}

bool makeSparse(const std::string& path, const std::string& head, std::size_t size) {
    std::ofstream(path, std::ios::binary) << head;
    return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t settingsMib = 256;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--settings_mib=", 15) == 0)
            settingsMib = std::strtoul(argv[i] + 15, nullptr, 10);
    }
    benchmark::Initialize(&argc, argv);

    std::string pattern = (std::filesystem::temp_directory_path() / "zelkomo-bounded-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    const std::string head = "[hit]\r\nnormal=1.10\r\n";
    const std::string hugeSettings = (dir / "huge.ini").string();
    const std::string largeSettings = (dir / "large.ini").string();
    const std::string hugeTable = (dir / "huge.txt").string();
    const std::string streaming = (dir / "chr.txt").string();
    // At the limit, with the keys after a megabyte of blank lines, so that each lookup reads it all.
    std::string atLimit(kIniFileLimit - 64, '\n');
    atLimit += "[airhit]\r\nhit8=0.21\r\n";
    const std::string atLimitSettings = (dir / "limit.ini").string();
    std::ofstream(atLimitSettings, std::ios::binary) << atLimit;
    if (!makeSparse(hugeSettings, head, std::size_t(2048) * kMiB) ||
        !makeSparse(largeSettings, head, settingsMib * kMiB) ||
        !makeSparse(hugeTable, "abc     line\r\n", std::size_t(2048) * kMiB) ||
        ::symlink("/proc/self/pagemap", streaming.c_str()) != 0) {
        std::perror("test files");
        return 1;
    }

    const auto ms = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    ms(benchmark::RegisterBenchmark("Settings/2GiB/program", settingsProgram, hugeSettings,
                                    SettingsFileState::TooLarge));
    ms(benchmark::RegisterBenchmark(
           ("Settings/" + std::to_string(settingsMib) + "MiB/straightforward").c_str(),
           settingsStraightforward, largeSettings)
           ->Iterations(1));
    ms(benchmark::RegisterBenchmark("Settings/1MiB/program", settingsProgram, atLimitSettings,
                                    SettingsFileState::Read));
    ms(benchmark::RegisterBenchmark("Settings/1MiB/straightforward", settingsStraightforward,
                                    atLimitSettings));
    ms(benchmark::RegisterBenchmark("MoveTable/2GiB/program", loadProgram, hugeTable));
    ms(benchmark::RegisterBenchmark("MoveTable/2GiB/straightforward", loadStraightforward, hugeTable)
           ->Iterations(1));
    ms(benchmark::RegisterBenchmark("Streaming/program", loadProgram, streaming));
    ms(benchmark::RegisterBenchmark("Streaming/straightforward", streamStraightforward, streaming)
           ->Iterations(1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
