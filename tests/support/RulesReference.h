#pragma once

// Combo rules written plainly, to hold the walk, the line count and the best lines to: every combo the
// positions make, in walk order, with its moves and its line in both methods, then the ones that obey
// the rules, checked move by move against the sets the parsed rules hold.

#include "DamageReference.h"

#include "data/ComboRules.h"
#include "data/MoveData.h"
#include "search/ComboSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

/// The rules over move names, looked up in the parsed sets one by one.
class PlainRules {
public:
    explicit PlainRules(const zelkomo::ComboRules& rules) : m_rules(rules) {}

    bool starts(const std::string& move) const {
        return !m_rules.hasStarters || holds(m_rules.starters, move);
    }
    bool follows(const std::string& before, const std::string& after) const {
        bool named = false;
        for (const zelkomo::RuleLink& link : m_rules.links) {
            if (!holds(link.from, before))
                continue;
            named = true;
            if (holds(link.moves, after))
                return true;
        }
        return !named;
    }
    bool obeys(const std::vector<std::string>& combo) const {
        if (combo.empty())
            return true;
        if (!starts(combo[0]))
            return false;
        for (std::size_t i = 1; i < combo.size(); ++i) {
            if (!follows(combo[i - 1], combo[i]))
                return false;
        }
        for (const zelkomo::RuleLimit& limit : m_rules.limits) {
            const auto count = std::count_if(combo.begin(), combo.end(), [&](const std::string& move) {
                return holds(limit.moves, move);
            });
            if (static_cast<uint64_t>(count) > limit.max)
                return false;
        }
        return true;
    }

private:
    static bool holds(const std::vector<std::string>& moves, const std::string& move) {
        return std::find(moves.begin(), moves.end(), move) != moves.end();
    }
    const zelkomo::ComboRules& m_rules;
};

/// A set-up as the walk reads it when nothing changes during the run.
struct RuledSetup {
    std::array<int, zelkomo::kPositionCount> modes{};
    std::array<std::string, zelkomo::kPositionCount> fixedLines; ///< move lines; read only where fixed
    std::vector<zelkomo::WazaTableRec> candidates;
    Rates rates{};
};

/// A line of the walk: the combo's moves and the line as written under a method.
struct ComboLine {
    std::vector<std::string> moves;
    ComboTotal total;
    std::string text(zelkomo::CalcMethod method) const {
        std::string line;
        for (const std::string& move : moves)
            line += " " + move;
        return line + "  = " + TotalText(total, method);
    }
};

/// Every combo prefix of the set-up, depth first in walk order: a fixed position takes its move, a
/// candidate position each candidate in table order, and the combo ends at any other mode, an empty
/// table or the last position.
inline std::vector<ComboLine> EveryCombo(const RuledSetup& setup) {
    std::vector<ComboLine> lines;
    std::vector<std::string> moves;
    const auto walk = [&](const auto& self, int position, const ComboTotal& total) -> void {
        if (position >= zelkomo::kPositionCount)
            return;
        std::vector<Move> options;
        const int mode = setup.modes[static_cast<std::size_t>(position)];
        if (mode == zelkomo::ModeFixed) {
            const std::string& line = setup.fixedLines[static_cast<std::size_t>(position)];
            options.push_back({zelkomo::MoveName(line), zelkomo::MoveDamage(line)});
        } else if (mode == zelkomo::ModeCandidates) {
            for (const zelkomo::WazaTableRec& candidate : setup.candidates)
                options.push_back({candidate.Name, candidate.Damage});
        }
        for (const Move& move : options) {
            moves.push_back(move.name);
            const ComboTotal next =
                AddHit(total, setup.rates[static_cast<std::size_t>(position)], move.damage);
            lines.push_back({moves, next});
            self(self, position + 1, next);
            moves.pop_back();
        }
    };
    walk(walk, 0, {});
    return lines;
}

/// The combos of lines that obey rules, in the same order.
inline std::vector<ComboLine> Obeying(const std::vector<ComboLine>& lines, const zelkomo::ComboRules& rules) {
    const PlainRules plain(rules);
    std::vector<ComboLine> kept;
    for (const ComboLine& line : lines) {
        if (plain.obeys(line.moves))
            kept.push_back(line);
    }
    return kept;
}

} // namespace reference
