#pragma once

// Combo rules written plainly, to hold the walk, the line count and the best lines to: every combo the
// positions make, in walk order, with its moves and its line in both methods, then the ones that obey
// the rules, checked move by move against the sets the parsed rules hold.

#include "DamageReference.h"

#include "data/ComboRules.h"
#include "data/MoveData.h"
#include "search/ComboSearch.h"
#include "search/LineCount.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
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

/// A count of lines held in 128 bits as the core's LineCount.
inline zelkomo::LineCount ToLineCount(UInt128 value) {
    zelkomo::LineCount count(static_cast<uint64_t>(value >> 64U));
    for (int i = 0; i < 4; ++i)
        count *= 65536;
    count += zelkomo::LineCount(static_cast<uint64_t>(value));
    return count;
}

/// The lines under rules counted the plainest way: a state is the last move (-1 before the first)
/// and how many moves of each limit the combo holds; every move is tried from every state, by name.
/// Fixed moves are read from fixed where modes say so; candidates at every candidate position.
inline UInt128 PlainRuledCount(const std::array<int, zelkomo::kPositionCount>& modes,
                               const std::vector<std::string>& candidates,
                               const std::array<std::string, zelkomo::kPositionCount>& fixed,
                               const zelkomo::ComboRules& rules) {
    const PlainRules plain(rules);
    std::vector<std::string> moves = candidates; // a state's last move indexes these
    using State = std::pair<int, std::vector<uint32_t>>;
    std::map<State, UInt128> states{{{-1, std::vector<uint32_t>(rules.limits.size(), 0)}, 1}};
    UInt128 lines = 0;
    for (std::size_t p = 0; p < modes.size(); ++p) {
        std::vector<int> options; // indices into moves
        if (modes[p] == zelkomo::ModeFixed) {
            options.push_back(static_cast<int>(moves.size()));
            moves.push_back(fixed[p]);
        } else if (modes[p] == zelkomo::ModeCandidates) {
            for (std::size_t c = 0; c < candidates.size(); ++c)
                options.push_back(static_cast<int>(c));
        }
        if (options.empty())
            break;
        std::map<State, UInt128> next;
        for (const auto& [state, count] : states) {
            for (const int option : options) {
                const std::string& move = moves[static_cast<std::size_t>(option)];
                const bool linked = state.first < 0
                                        ? plain.starts(move)
                                        : plain.follows(moves[static_cast<std::size_t>(state.first)], move);
                if (!linked)
                    continue;
                std::vector<uint32_t> held = state.second;
                bool within = true;
                for (std::size_t l = 0; l < rules.limits.size(); ++l) {
                    const std::vector<std::string>& members = rules.limits[l].moves;
                    if (std::find(members.begin(), members.end(), move) != members.end() &&
                        ++held[l] > rules.limits[l].max)
                        within = false;
                }
                if (!within)
                    continue;
                next[{option, held}] += count;
                lines += count;
            }
        }
        states = std::move(next);
    }
    return lines;
}

} // namespace reference
