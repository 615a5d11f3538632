#pragma once

#include "data/CorrectionSettings.h"
#include "search/Damage.h"
#include "search/PositionSource.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/// The fourteen correction rates, in the order of the settings file.
inline constexpr int kRateCount = 14;

/// What the user set up for one question: enough to put the window back as it was, by names rather
/// than by line numbers, so that it survives a move table whose lines have moved.
struct WindowSetup {
    QString character; ///< the character's key, decoded; empty when none was chosen
    std::array<int, zelkomo::kPositionCount> modes{-1, -1, -1, -1, -1, -1, -1, -1, -1}; ///< -1: none chosen
    /// The name of the fixed move of each position, kept while the position is not fixed too.
    std::array<std::optional<QString>, zelkomo::kPositionCount> fixedMoves;
    QStringList candidates; ///< the names of the checked candidates, first to last
    int hitState = -1;      ///< -1: none chosen
    /// The rates that differ from those the settings file gave at start-up; the others follow the file.
    std::array<std::optional<int32_t>, kRateCount> rates;
    /// The calculation method, when it is not the one a session starts with.
    std::optional<zelkomo::CalcMethod> method;
    /// Whether the search followed the character's combo rules; none: as choosing the character sets it.
    std::optional<bool> rules;

    bool operator==(const WindowSetup& other) const = default;
};

/// The key of rate index in the settings file ("normal", …, "hit8"), which a set-up file uses too.
const char* RateKey(int index);
/// Rate index of settings.
int32_t& RateAt(zelkomo::CorrectionSettingsRec& settings, int index);

/// The rates of inForce that differ from fromFile.
std::array<std::optional<int32_t>, kRateCount> RatesDiffering(const zelkomo::CorrectionSettingsRec& inForce,
                                                              const zelkomo::CorrectionSettingsRec& fromFile);
/// fromFile with the rates a set-up gives put in.
zelkomo::CorrectionSettingsRec RatesApplied(const zelkomo::CorrectionSettingsRec& fromFile,
                                            const std::array<std::optional<int32_t>, kRateCount>& rates);

/// Where the checked candidates of a set-up are in a move table, by name.
struct CandidateRows {
    std::vector<int> rows; ///< in the order of the names found
    QStringList missing;   ///< the names the table does not have (a name twice in the set-up needs two lines)
};
/// For each of names in turn, the first row of tableNames (the move names of a table's lines) with
/// that name that no earlier name took.
CandidateRows FindCandidateRows(const QStringList& tableNames, const QStringList& names);
