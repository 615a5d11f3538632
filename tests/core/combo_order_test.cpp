#include "ReferenceOrder.h"
#include "data/ShiftJis.h"
#include "search/ComboOrder.h"

#include "StoreFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

using namespace zelkomo;
using storefill::HandLine;
using storefill::handStore;

namespace {

using Order = std::vector<uint32_t>;

Order referenceOrder(const ComboStore& store, LineOrder order) {
    return reference::PlainOrder(store, order);
}

/// First moves only, with these totals; a store of whole totals that is told otherwise is sorted right.
std::shared_ptr<ComboStore> firstMoves(const std::vector<int64_t>& totals, bool keepFractions = false) {
    std::vector<HandLine> lines;
    lines.reserve(totals.size());
    for (const int64_t total : totals)
        lines.push_back({-1, "x", total});
    return handStore(lines, keepFractions);
}

TEST(ComboOrder, TotalsHighestFirstThenLowestFirstKeepWalkOrderInTies) {
    const auto store = firstMoves({3000, 5000, 3000, 5000, 1000});
    EXPECT_EQ(OrderLines(*store, {OrderKey::Total, true}), (Order{1, 3, 0, 2, 4}));
    EXPECT_EQ(OrderLines(*store, {OrderKey::Total, false}), (Order{4, 0, 2, 1, 3}));
    EXPECT_EQ(OrderLines(*store, kDefaultOrder), OrderLines(*store, {OrderKey::Total, true}));
}

struct TotalsCase {
    const char* name;
    std::vector<int64_t> totals;
};

class TotalsOrder : public testing::TestWithParam<TotalsCase> {};

// Each case takes another way through the radix sort: no pass, whole units, one to three digit
// passes over hundredths, and totals too far apart for its keys.
TEST_P(TotalsOrder, MatchesAStableSort) {
    const auto store = firstMoves(GetParam().totals);
    for (const bool descending : {true, false}) {
        SCOPED_TRACE(descending ? "highest first" : "lowest first");
        EXPECT_EQ(OrderLines(*store, {OrderKey::Total, descending}),
                  referenceOrder(*store, {OrderKey::Total, descending}));
    }
}

std::vector<int64_t> randomTotals(std::size_t count, int64_t low, int64_t high, int64_t step, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int64_t> pick(low / step, high / step);
    std::vector<int64_t> totals(count);
    for (int64_t& total : totals)
        total = pick(random) * step;
    return totals;
}

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Ranges, TotalsOrder,
    testing::Values(TotalsCase{"one_line", {4200}}, TotalsCase{"all_equal", {700, 700, 700}},
                    TotalsCase{"whole_one_pass", randomTotals(5000, 0, 150'000, 100, 1)},
                    TotalsCase{"whole_negative", randomTotals(5000, -90'000, 90'000, 100, 2)},
                    TotalsCase{"hundredths_two_passes", randomTotals(5000, -1'000'000, 1'000'000, 1, 3)},
                    TotalsCase{"hundredths_three_passes", randomTotals(5000, 0, 4'000'000'000, 1, 4)},
                    TotalsCase{"whole_units_fit_where_hundredths_would_not",
                               randomTotals(5000, -100'000'000'000, 100'000'000'000, 100, 5)},
                    TotalsCase{"beyond_32_bits", randomTotals(5000, -5'000'000'000, 5'000'000'000, 1, 6)},
                    TotalsCase{"extremes", {kMax, kMin, 0, kMax, -1, kMin, 1}}),
    [](const testing::TestParamInfo<TotalsCase>& info) { return std::string(info.param.name); });

// Stores this large are sorted in parts on several threads; the parts must meet in walk order. The
// ranges take one, two and three key digits.
TEST(ComboOrder, LargeStoresSortedInPartsMatchAStableSort) {
    struct Range {
        int64_t high;
        int64_t step;
    };
    for (const Range range : {Range{100'000, 100}, Range{1'000'000, 1}, Range{2'000'000'000, 1}}) {
        const bool fractions = range.step == 1;
        const auto store =
            firstMoves(randomTotals(700'000, -range.high, range.high, range.step, 9), fractions);
        for (const bool descending : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "up to " << range.high << (descending ? " highest first" : ""));
            EXPECT_EQ(OrderLines(*store, {OrderKey::Total, descending}),
                      referenceOrder(*store, {OrderKey::Total, descending}));
        }
    }
}

/// First moves only, with these exact totals: whole units of the full 64-bit range are possible here,
/// and keys then of 71 bits.
std::shared_ptr<ComboStore> exactTotals(const std::vector<ExactDamage>& totals) {
    auto store = std::make_shared<ComboStore>();
    store->setKeepsFractions(true);
    const auto move = static_cast<uint16_t>(store->moveIndex("x"));
    for (const ExactDamage& total : totals)
        store->append(ComboStore::kNoParent, move, total);
    return store;
}

/// count totals: whole units uniform in low..high, hundredths in 0..maxHundredths; one in
/// clusterEvery (0: none) a copy of an earlier total.
std::vector<ExactDamage> randomExact(std::size_t count, int64_t low, int64_t high, int maxHundredths,
                                     unsigned seed, std::size_t clusterEvery = 0) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int64_t> whole(low, high);
    std::uniform_int_distribution<int> hundredths(0, maxHundredths);
    std::vector<ExactDamage> totals(count);
    for (std::size_t i = 0; i < count; ++i) {
        totals[i] = clusterEvery != 0 && i > 0 && i % clusterEvery != 0
                        ? totals[random() % i]
                        : ExactDamage{whole(random), hundredths(random)};
    }
    return totals;
}

// Totals as far apart as the store can hold them: keys past 64 bits, and runs of one top digit
// long enough to be cut again from the store; small stores and large ones sorted in parts.
TEST(ComboOrder, TotalsOfTheWholeRangeMatchAStableSort) {
    struct Case {
        const char* name;
        std::vector<ExactDamage> totals;
    };
    const Case cases[] = {
        {"extremes", {{kMax, 99}, {kMin, 0}, {0, 50}, {kMax, 99}, {-1, 99}, {kMin, 1}, {kMax, 0}, {0, 0}}},
        {"whole units of the full range", randomExact(5000, kMin, kMax, 0, 11)},
        {"hundredths of the full range", randomExact(5000, kMin, kMax, 99, 12)},
        {"just past 64 bits of hundredths", randomExact(5000, 0, (kMax / 100) * 2, 99, 13)},
        {"many ties among far totals", randomExact(5000, kMin, kMax, 99, 14, 3)},
        {"large, full range, in parts", randomExact(700'000, kMin, kMax, 99, 15)},
        // Nearly every total in one top digit: that run is cut again by digits read from the store.
        {"large, one far total and the rest close",
         [] {
             auto totals = randomExact(700'000, 0, 1'000'000, 99, 16, 4);
             totals[1234] = {kMax, 99};
             return totals;
         }()},
    };
    for (const Case& c : cases) {
        const auto store = exactTotals(c.totals);
        for (const bool descending : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (descending ? ", highest first" : ", lowest first"));
            EXPECT_EQ(OrderLines(*store, {OrderKey::Total, descending}),
                      referenceOrder(*store, {OrderKey::Total, descending}));
        }
    }
}

// A stop requested in the middle of a long sort ends it promptly, with no lines: by totals however
// far apart, and by combo.
TEST(ComboOrder, LongSortsStopWhenAsked) {
    struct Case {
        const char* name;
        std::shared_ptr<ComboStore> store;
        LineOrder order;
    };
    const Case cases[] = {
        {"far totals", exactTotals(randomExact(3'000'000, kMin, kMax, 99, 17)), {OrderKey::Total, true}},
        {"combo", storefill::largeRun(3'000'000), {OrderKey::Combo, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source stop;
        std::chrono::steady_clock::time_point asked;
        std::thread asker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            asked = std::chrono::steady_clock::now();
            stop.request_stop();
        });
        const std::vector<uint32_t> order = OrderLines(*c.store, c.order, stop.get_token());
        const auto returned = std::chrono::steady_clock::now();
        asker.join();
        EXPECT_TRUE(order.empty());
        EXPECT_LT(returned - asked, std::chrono::seconds(1));
    }
}

TEST(ComboOrder, MovesAndWalkOrders) {
    // 0 A, 1 A B, 2 A B C, 3 A D, 4 E
    const auto store = handStore({{-1, "A", 0}, {0, "B", 0}, {1, "C", 0}, {0, "D", 0}, {-1, "E", 0}});
    EXPECT_EQ(OrderLines(*store, {OrderKey::Moves, false}), (Order{0, 4, 1, 3, 2}));
    EXPECT_EQ(OrderLines(*store, {OrderKey::Moves, true}), (Order{2, 1, 3, 0, 4}));
    EXPECT_EQ(OrderLines(*store, {OrderKey::Walk, false}), (Order{0, 1, 2, 3, 4}));
    EXPECT_EQ(OrderLines(*store, {OrderKey::Walk, true}), (Order{4, 3, 2, 1, 0}));
}

TEST(ComboOrder, ComboTextByDecodedNamesWithEqualTextsMerged) {
    const std::string ichi = "\x88\xEA"; // 一 U+4E00: after 亜 as Shift-JIS bytes, before it decoded
    const std::string a = "\x88\x9F";    // 亜 U+4E9C
    const auto store = handStore({
        {-1, "B", 0},  // 0 B
        {-1, a, 0},    // 1 亜
        {1, "C", 0},   // 2 亜 C
        {-1, a, 0},    // 3 亜        the same text as 1: its children merge with those of 1
        {3, "B", 0},   // 4 亜 B
        {-1, ichi, 0}, // 5 一
        {5, a, 0},     // 6 一 亜
        {-1, "A", 0},  // 7 A
        {7, "A", 0},   // 8 A A
    });
    EXPECT_EQ(OrderLines(*store, {OrderKey::Combo, false}), (Order{7, 8, 0, 5, 6, 1, 3, 4, 2}));
    // Reversed, but lines of the same text keep their walk order.
    EXPECT_EQ(OrderLines(*store, {OrderKey::Combo, true}), (Order{2, 4, 1, 3, 6, 5, 0, 8, 7}));
}

/// A random walk-shaped tree: each line extends a line on the path to the last one, or starts anew.
std::shared_ptr<ComboStore> randomTree(std::size_t size, unsigned seed) {
    // Names that sort apart only decoded, share a start, hold a space, or are the same text twice.
    const std::vector<std::string> pool = {
        "A", "B", "A B", "AB", "a", "\x88\xEA", "\x88\x9F", "\xB1", "\x83\x5C", "\x83\x5C\x83\x5C", "A"};
    std::mt19937 random(seed);
    std::vector<HandLine> lines;
    std::vector<int> path; // the last line and its ancestors
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t keep = path.empty() ? 0 : random() % (std::min<std::size_t>(path.size(), 8) + 1);
        path.resize(keep);
        lines.push_back({path.empty() ? -1 : path.back(), pool[random() % pool.size()],
                         static_cast<int64_t>(random() % 50) * 10});
        path.push_back(static_cast<int>(i));
    }
    return handStore(lines);
}

TEST(ComboOrder, EveryOrderOfRandomTreesMatchesAStableSort) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const auto store = randomTree(600, seed);
        for (const OrderKey key : {OrderKey::Total, OrderKey::Moves, OrderKey::Combo, OrderKey::Walk}) {
            for (const bool descending : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << " key " << int(key) << " descending " << descending);
                EXPECT_EQ(OrderLines(*store, {key, descending}), referenceOrder(*store, {key, descending}));
            }
        }
    }
}

// A list of the best lines keeps the prefixes its lines extend as lines that are not rows: every
// order leaves them out and orders the rows as it would with them in.
TEST(ComboOrder, PrefixOnlyLinesAreLeftOut) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const auto all = randomTree(400, seed);
        ComboStore store;
        std::mt19937 random(seed);
        std::size_t rows = 0;
        for (uint32_t i = 0; i < all->size(); ++i) {
            const StoredLine& line = (*all)[i];
            const auto move = static_cast<uint16_t>(store.moveIndex(all->moveName(line.move)));
            if (random() % 3 == 0) {
                store.appendPrefix(line.parent, move, line.total());
            } else {
                store.append(line.parent, move, line.total());
                ++rows;
            }
        }
        for (const OrderKey key : {OrderKey::Total, OrderKey::Moves, OrderKey::Combo, OrderKey::Walk}) {
            for (const bool descending : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << " key " << int(key) << " descending " << descending);
                Order expected;
                for (const uint32_t line : referenceOrder(store, {key, descending})) {
                    if (store.isRow(line))
                        expected.push_back(line);
                }
                EXPECT_EQ(OrderLines(store, {key, descending}), expected);
            }
        }
        EXPECT_EQ(store.rowCount(), rows);
    }
}

struct RanksCase {
    const char* name;
    std::vector<int64_t> totals; // in hundredths, a first move each
    std::vector<std::size_t> ranks;
};

class RanksByTotal : public testing::TestWithParam<RanksCase> {};

// Whether worked out from the order by total either way or from no order at all, a row's rank is
// one more than the rows above its total: equal totals share it, and the next rank skips them.
TEST_P(RanksByTotal, EqualTotalsShareARank) {
    const RanksCase& c = GetParam();
    for (const bool fractions : {false, true}) {
        const auto store = firstMoves(c.totals, fractions);
        const Order highest = OrderLines(*store, {OrderKey::Total, true});
        const Order lowest = OrderLines(*store, {OrderKey::Total, false});
        for (const auto& [how, ranks] : {std::pair{"sorted here", TotalRanks(*store)},
                                         std::pair{"highest first", TotalRanks(*store, highest)},
                                         std::pair{"lowest first", TotalRanks(*store, lowest)}}) {
            SCOPED_TRACE(testing::Message() << how << (fractions ? ", fractions kept" : ""));
            std::vector<std::size_t> got;
            for (uint32_t line = 0; line < store->size(); ++line)
                got.push_back(ranks.rankOf(*store, line));
            EXPECT_EQ(got, c.ranks);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ComboOrder, RanksByTotal,
    testing::Values(RanksCase{"one", {500}, {1}}, RanksCase{"distinct", {300, 100, 200}, {1, 3, 2}},
                    RanksCase{"ties", {500, 800, 500, 900, 500, 100}, {3, 2, 3, 1, 3, 6}},
                    RanksCase{"all equal", {700, 700, 700}, {1, 1, 1}},
                    RanksCase{"hundredths apart", {1000, 1001, 1000, 999}, {2, 1, 2, 4}},
                    RanksCase{"below zero", {-50, 0, -50, -100}, {2, 1, 2, 4}}),
    [](const testing::TestParamInfo<RanksCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Few totals are kept as a table of totals, many as a rank for each line: both rank alike, and
// neither takes more than the 4 bytes a line of the second.
TEST(ComboOrder, RanksOfFewTotalsAndOfManyAgree) {
    std::mt19937 random(7);
    for (const int64_t spread : {5, 1'000'000}) {
        std::vector<int64_t> totals(600);
        for (int64_t& total : totals)
            total = static_cast<int64_t>(random() % spread) * 100 - 200;
        for (const bool fractions : {false, true}) {
            SCOPED_TRACE(testing::Message() << "spread " << spread << (fractions ? ", fractions kept" : ""));
            const auto store = firstMoves(totals, fractions);
            const TotalRanks ranks(*store);
            EXPECT_LE(ranks.memoryBytes(), store->size() * 4);
            for (uint32_t line = 0; line < store->size(); ++line) {
                std::size_t above = 0;
                for (uint32_t other = 0; other < store->size(); ++other)
                    above += (*store)[line].total() < (*store)[other].total() ? 1 : 0;
                ASSERT_EQ(ranks.rankOf(*store, line), above + 1) << "line " << line;
            }
        }
    }
}

// Lines that are only prefixes have no rank and take no place: each row's rank is counted by hand.
TEST(ComboOrder, RanksCountRowsOnly) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const auto all = randomTree(300, seed);
        ComboStore store;
        std::mt19937 random(seed);
        for (uint32_t i = 0; i < all->size(); ++i) {
            const StoredLine& line = (*all)[i];
            const auto move = static_cast<uint16_t>(store.moveIndex(all->moveName(line.move)));
            if (random() % 3 == 0)
                store.appendPrefix(line.parent, move, line.total());
            else
                store.append(line.parent, move, line.total());
        }
        const TotalRanks ranks(store);
        const TotalRanks fromOrder(store, OrderLines(store, {OrderKey::Total, false}));
        for (uint32_t line = 0; line < store.size(); ++line) {
            if (!store.isRow(line))
                continue;
            std::size_t above = 0;
            for (uint32_t other = 0; other < store.size(); ++other)
                above += store.isRow(other) && store[line].total() < store[other].total() ? 1 : 0;
            ASSERT_EQ(ranks.rankOf(store, line), above + 1) << "seed " << seed << " line " << line;
            ASSERT_EQ(fromOrder.rankOf(store, line), above + 1) << "seed " << seed << " line " << line;
        }
    }
}

// The deepest lines are placed into the order last, in runs under their parents' groups: first
// moves alone make one run, and a run too long to sort beside its keys is sorted in place, at the
// deepest depth and above it.
TEST(ComboOrder, ComboTextOfDeepestRunsOfEveryShape) {
    const std::vector<std::string> pool = {"A", "B", "\x88\xEA", "\x88\x9F", "AB", "A"};
    std::mt19937 random(3);
    const auto name = [&] { return pool[random() % pool.size()]; };
    std::vector<HandLine> firsts;
    firsts.reserve(300);
    for (int i = 0; i < 300; ++i)
        firsts.push_back({-1, name(), 0});
    std::vector<HandLine> wide{{-1, "A", 0}, {-1, "B", 0}, {-1, "A", 0}};
    for (int i = 0; i < 70'000; ++i)
        wide.push_back({static_cast<int>(random() % 3), name(), 0});
    std::vector<HandLine> deeper = wide;
    for (int i = 0; i < 5'000; ++i)
        deeper.push_back({3 + static_cast<int>(random() % 70'000), name(), 0});
    const struct {
        const char* name;
        std::vector<HandLine> lines;
    } cases[] = {{"first moves alone", firsts}, {"a long deepest run", wide}, {"a long run above", deeper}};
    for (const auto& c : cases) {
        const auto store = handStore(c.lines);
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << " descending " << descending);
            EXPECT_EQ(OrderLines(*store, {OrderKey::Combo, descending}),
                      referenceOrder(*store, {OrderKey::Combo, descending}));
        }
    }
}

TEST(ComboOrder, LargeWalkByComboIsThePlainSort) {
    const auto store = storefill::largeRun(20'000);
    for (const bool descending : {false, true})
        EXPECT_EQ(OrderLines(*store, {OrderKey::Combo, descending}),
                  referenceOrder(*store, {OrderKey::Combo, descending}));
}

TEST(ComboOrder, EmptyStoreAndStopRequestedGiveNoLines) {
    const ComboStore empty;
    const auto store = randomTree(100, 7);
    std::stop_source stop;
    stop.request_stop();
    for (const OrderKey key : {OrderKey::Total, OrderKey::Moves, OrderKey::Combo, OrderKey::Walk}) {
        EXPECT_TRUE(OrderLines(empty, {key, true}).empty());
        EXPECT_TRUE(OrderLines(*store, {key, true}, stop.get_token()).empty());
    }
}

TEST(ComboOrder, MoveNamesThatDecodeAlikeShareARank) {
    const auto store = handStore({{-1, "\x88\x9F", 0},
                                  {-1, "B", 0},
                                  {-1, "\x82\xA0", 0},
                                  {-1, "\xFF", 0},
                                  {-1, "\x80", 0},
                                  {-1, "A", 0}});
    // 亜, B, あ, and two bytes that decode to U+FFFD each.
    EXPECT_EQ(MoveNameRanks(*store), (std::vector<uint32_t>{3, 1, 2, 4, 4, 0}));
}

} // namespace
