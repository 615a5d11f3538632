// The ranking window at the store's limit: 50,000,000 lines (a starter and five positions of 35
// candidates, cut there). For opening the ranking and for a sort by each column: the time until the
// table shows the rows, and the peak resident memory of the process meanwhile, less what it held
// before the store was made, against the store's own memory. While the next rows are made the
// window holds only the lines of the rows in view. Against, in the same run, the straightforward sort of the
// rows by total: a std::stable_sort of an index vector with an indirect comparison.
//
//   QT_QPA_PLATFORM=offscreen ranking_limit_bench [lines]
#include "GuiTestSupport.h"
#include "WindowBench.h"
#include "app/Application.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingTable.h"
#include "app/ranking/RankingWindow.h"

#include "StoreFill.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using windowbench::MsSince;
using windowbench::PeakKb;
using windowbench::ResetPeakMemory;
using windowbench::ResidentKb;

constexpr double kMb = 1024.0;

/// Runs action, waits until the ranking shows its rows, and prints the time and the peak memory.
void measure(RankingWindow& window, const char* name, double baseKb, double storeKb,
             const std::function<void()>& action) {
    ResetPeakMemory();
    const double heldKb = static_cast<double>(ResidentKb()) - baseKb;
    QEventLoop loop;
    const auto shown = QObject::connect(&window, &RankingWindow::rowsShown, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    action();
    if (window.isUpdating())
        loop.exec();
    QCoreApplication::processEvents();
    const double ms = MsSince(clock);
    QObject::disconnect(shown);
    const double peakKb = static_cast<double>(PeakKb()) - baseKb;
    std::printf("%-30s %7.0f ms; peak %5.0f MB = %.2f x the store (%5.0f MB held before)\n", name, ms,
                peakKb / kMb, peakKb / storeKb, heldKb / kMb);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PrepareApplication();
    const std::size_t lines =
        argc > 1 ? std::strtoul(argv[1], nullptr, 10) : zelkomo::ComboStore::kDefaultLimit;

    RankingWindow window(nullptr);
    window.showAndRaise();
    windowbench::WaitExposed(window);
    RankingTable* table = guitest::child<RankingTable>(window, "grdRanking");
    const auto base = static_cast<double>(ResidentKb());

    auto store = std::make_shared<zelkomo::ComboStore>();
    storefill::WalkFill fill(*store, storefill::numberedCandidates(35), 5, false);
    fill.run({"\x8E\x6E\x93\xAE", 24}, lines);
    const double storeKb = static_cast<double>(store->memoryBytes()) / 1024;
    std::printf("platform %s; %zu lines, the store %.0f MB, the window before it %.0f MB\n",
                qPrintable(QGuiApplication::platformName()), store->size(), storeKb / kMb, base / kMb);

    measure(window, "open: highest total first", base, storeKb, [&] { window.setStore(store); });
    const struct {
        const char* name;
        int column;
        Qt::SortOrder order;
    } sorts[] = {
        {"sort by total, lowest first", RankingModel::TotalColumn, Qt::AscendingOrder},
        {"sort by moves", RankingModel::MovesColumn, Qt::AscendingOrder},
        {"sort by combo", RankingModel::ComboColumn, Qt::AscendingOrder},
        {"sort by combo, reversed", RankingModel::ComboColumn, Qt::DescendingOrder},
        {"sort by walk order", RankingModel::RankColumn, Qt::AscendingOrder},
        {"sort by total, highest first", RankingModel::TotalColumn, Qt::DescendingOrder},
    };
    for (const auto& sort : sorts) {
        measure(window, sort.name, base, storeKb,
                [&] { table->horizontalHeader()->setSortIndicator(sort.column, sort.order); });
    }

    // The straightforward sort, beside the rows the window shows.
    ResetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    std::vector<uint32_t> order(store->size());
    std::iota(order.begin(), order.end(), 0u);
    const zelkomo::ComboStore& stored = *store;
    std::stable_sort(order.begin(), order.end(),
                     [&stored](uint32_t a, uint32_t b) { return stored[a].total() > stored[b].total(); });
    const double peakKb = static_cast<double>(PeakKb()) - base;
    std::printf("%-30s %7.0f ms; peak %5.0f MB = %.2f x the store\n", "straightforward: stable_sort by total",
                MsSince(clock), peakKb / kMb, peakKb / storeKb);
    return 0;
}
