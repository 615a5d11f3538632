// The ranking window over a store of 10,000,000 lines filled by hand (a starter and five positions of
// 26 candidates, cut there): how long each sort and filter takes until the table shows it, the
// longest gap between ticks of a 10 ms timer meanwhile, and the time to paint a frame of the table
// while it scrolls. For comparison, in the same run: a QSortFilterProxyModel over the same model in
// walk order, sorting and filtering 1,000,000 rows.
//
//   QT_QPA_PLATFORM=offscreen ranking_window_bench [rounds]
//   xvfb-run -a -s "-screen 0 1024x768x24" ranking_window_bench [rounds]
#include "GuiTestSupport.h"
#include "WindowBench.h"
#include "app/Application.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingTable.h"
#include "app/ranking/RankingWindow.h"

#include "StoreFill.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLines = 10'000'000;
constexpr int kProxyRows = 1'000'000;
constexpr int kScrollFrames = 400;

using windowbench::ResidentKb;
using windowbench::Series;

struct Timing {
    double ms = 0;
    double firstMs = 0; ///< until the first rows were on view
    qint64 gapMs = 0;
};

class Bench {
public:
    Bench() : m_window(nullptr) {
        m_window.showAndRaise();
        windowbench::WaitExposed(m_window);
        m_table = guitest::child<RankingTable>(m_window, "grdRanking");
    }

    RankingWindow& window() { return m_window; }

    /// Runs action and waits until the table shows its rows.
    Timing timed(const std::function<void()>& action) {
        QEventLoop loop;
        const auto shown = QObject::connect(&m_window, &RankingWindow::rowsShown, &loop, &QEventLoop::quit);
        Timing timing;
        QElapsedTimer clock;
        const auto first = QObject::connect(m_window.model(), &QAbstractItemModel::modelReset, [&] {
            if (timing.firstMs == 0)
                timing.firstMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        });
        m_gaps.start();
        clock.start();
        action();
        if (m_window.isUpdating())
            loop.exec();
        QCoreApplication::processEvents(); // the repaint of the new rows
        timing.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        timing.gapMs = m_gaps.stop();
        QObject::disconnect(shown);
        QObject::disconnect(first);
        return timing;
    }

    void sortBy(int column, Qt::SortOrder order) {
        m_table->horizontalHeader()->setSortIndicator(column, order);
    }
    template <typename T> T* get(const char* name) { return guitest::child<T>(m_window, name); }

    /// Frame times of the table while it scrolls: steps of a page, of a row, and jumps.
    Series scrollFrames() {
        QScrollBar* bar = m_table->verticalScrollBar();
        std::mt19937 random(7);
        Series frames;
        for (int frame = 0; frame < kScrollFrames; ++frame) {
            int value = bar->value();
            switch (frame % 3) {
            case 0:
                value += bar->pageStep();
                break;
            case 1:
                value += bar->singleStep();
                break;
            default:
                value = static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1));
            }
            QElapsedTimer clock;
            clock.start();
            bar->setValue(std::min(value, bar->maximum()));
            m_table->viewport()->repaint();
            frames.add(windowbench::MsSince(clock));
        }
        return frames;
    }

private:
    RankingWindow m_window;
    RankingTable* m_table = nullptr;
    windowbench::GapWatch m_gaps;
};

void printTimings(const char* name, const std::vector<Timing>& timings) {
    Series ms;
    Series first;
    qint64 gap = 0;
    for (const Timing& t : timings) {
        ms.add(t.ms);
        first.add(t.firstMs);
        gap = std::max(gap, t.gapMs);
    }
    std::printf(
        "%-34s median %6.1f ms (min %6.1f, max %6.1f), first rows at %6.1f ms; longest timer gap %3lld ms\n",
        name, ms.median(), ms.min(), ms.max(), first.median(), static_cast<long long>(gap));
}

/// The window's model with the total as a number too, for the proxy to sort by.
class NumericTotals : public RankingModel {
public:
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::UserRole && index.column() == TotalColumn)
            return qlonglong((*store())[lineAt(index.row())].whole);
        return RankingModel::data(index, role);
    }
};

/// The straightforward way: a proxy model over the window's own model, in walk order.
void proxyFigures(const std::shared_ptr<const zelkomo::ComboStore>& store, int rounds) {
    auto rows = std::make_shared<std::vector<uint32_t>>(kProxyRows);
    for (uint32_t i = 0; i < kProxyRows; ++i)
        (*rows)[i] = i;
    NumericTotals model;
    model.setRows(store, rows, std::make_shared<const zelkomo::TotalRanks>(*store));
    Series sorts;
    Series filters;
    for (int round = 0; round < rounds; ++round) {
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setSortRole(Qt::UserRole);
        QElapsedTimer clock;
        clock.start();
        proxy.sort(RankingModel::TotalColumn, Qt::DescendingOrder);
        sorts.add(windowbench::MsSince(clock));
        proxy.sort(-1);
        proxy.setFilterKeyColumn(RankingModel::ComboColumn);
        clock.restart();
        proxy.setFilterFixedString(QStringLiteral("技7 技1"));
        filters.add(windowbench::MsSince(clock));
    }
    std::printf(
        "QSortFilterProxyModel, %d rows: sort by total median %.0f ms, filter by text median %.0f ms\n",
        kProxyRows, sorts.median(), filters.median());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PrepareApplication();
    const int rounds = windowbench::Rounds(argc, argv, 5);

    const long before = ResidentKb();
    const std::shared_ptr<const zelkomo::ComboStore> store = storefill::largeRun(kLines);
    const std::shared_ptr<const zelkomo::ComboStore> fractions = storefill::largeRun(kLines, true);
    const long filled = ResidentKb();
    Bench bench;
    std::printf("platform %s; %zu lines a store, %d rounds; the two stores take %ld MB\n",
                qPrintable(QGuiApplication::platformName()), store->size(), rounds, (filled - before) / 1024);

    std::vector<Timing> fills, fillsFractions;
    for (int round = 0; round < rounds; ++round) {
        bench.timed([&] { bench.window().clearStore(); });
        fills.push_back(bench.timed([&] { bench.window().setStore(store); }));
    }
    printTimings("filled, highest total first", fills);
    for (int round = 0; round < rounds; ++round) {
        bench.timed([&] { bench.window().clearStore(); });
        fillsFractions.push_back(bench.timed([&] { bench.window().setStore(fractions); }));
    }
    printTimings("filled (fractions kept)", fillsFractions);
    const long shown = ResidentKb();
    bench.timed([&] { bench.window().setStore(store); });
    std::printf("resident memory of the window's order of %zu rows: %ld MB\n", store->size(),
                (shown - filled) / 1024);

    const struct {
        const char* name;
        int column;
        Qt::SortOrder order;
    } sorts[] = {
        {"sort by total, lowest first", RankingModel::TotalColumn, Qt::AscendingOrder},
        {"sort by moves", RankingModel::MovesColumn, Qt::AscendingOrder},
        {"sort by combo", RankingModel::ComboColumn, Qt::AscendingOrder},
        {"sort by walk order", RankingModel::RankColumn, Qt::AscendingOrder},
        {"sort by total, highest first", RankingModel::TotalColumn, Qt::DescendingOrder},
    };
    for (const auto& sort : sorts) {
        std::vector<Timing> timings;
        for (int round = 0; round < rounds; ++round) {
            bench.sortBy(RankingModel::RankColumn, Qt::DescendingOrder);
            bench.timed([] {});
            timings.push_back(bench.timed([&] { bench.sortBy(sort.column, sort.order); }));
        }
        printTimings(sort.name, timings);
    }

    auto* moves = bench.get<QComboBox>("cmbRankMoves");
    auto* move = bench.get<QComboBox>("cmbRankMove");
    auto* text = bench.get<QLineEdit>("edtRankText");
    const auto chooseMove = [move](const QString& name) {
        const int index = name.isEmpty() ? 0 : move->findText(name);
        move->setCurrentIndex(index);
        emit move->activated(index);
    };
    const struct {
        const char* name;
        std::function<void()> set;
    } filters[] = {
        {"filter: 4 moves", [&] { moves->setCurrentIndex(4); }},
        {"filter: contains 技7", [&] { chooseMove(QStringLiteral("技7")); }},
        {"filter: text \"技7 技1\"", [&] { text->setText(QStringLiteral("技7 技1")); }},
    };
    const auto clearFilters = [&] {
        moves->setCurrentIndex(0);
        chooseMove(QString());
        text->clear();
    };
    for (const auto& filter : filters) {
        std::vector<Timing> timings;
        for (int round = 0; round < rounds; ++round) {
            bench.timed(clearFilters);
            timings.push_back(bench.timed(filter.set));
        }
        printTimings(filter.name, timings);
    }
    std::vector<Timing> clears;
    for (int round = 0; round < rounds; ++round) {
        bench.timed([&] { moves->setCurrentIndex(4); });
        clears.push_back(bench.timed([&] { moves->setCurrentIndex(0); }));
    }
    printTimings("filter off again, from 4 moves", clears);

    const Series frames = bench.scrollFrames();
    std::printf(
        "scrolling %zu rows: a frame median %.2f ms, 95th percentile %.2f ms, max %.2f ms (%d frames)\n",
        store->size(), frames.median(), frames.percentile(95), frames.max(), kScrollFrames);

    proxyFigures(store, std::min(rounds, 3));
    return 0;
}
