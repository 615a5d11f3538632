#include "app/setup/Setup.h"

#include <QHash>

#include <deque>

using namespace zelkomo;

namespace {

struct RateEntry {
    const char* key;
    int32_t CorrectionSettingsRec::*member; // null: the air-combo rate of hit airHit
    int airHit;
};

const RateEntry kRates[kRateCount] = {
    {"normal", &CorrectionSettingsRec::Normal, 0},
    {"counter", &CorrectionSettingsRec::Counter, 0},
    {"kouka", &CorrectionSettingsRec::Kouka, 0},
    {"half", &CorrectionSettingsRec::Half, 0},
    {"bound", &CorrectionSettingsRec::Bound, 0},
    {"wallhit", &CorrectionSettingsRec::WallHit, 0},
    {"hit1", nullptr, 1},
    {"hit2", nullptr, 2},
    {"hit3", nullptr, 3},
    {"hit4", nullptr, 4},
    {"hit5", nullptr, 5},
    {"hit6", nullptr, 6},
    {"hit7", nullptr, 7},
    {"hit8", nullptr, 8},
};

} // namespace

const char* RateKey(int index) {
    return kRates[index].key;
}

int32_t& RateAt(CorrectionSettingsRec& settings, int index) {
    const RateEntry& entry = kRates[index];
    return entry.member ? settings.*entry.member : settings.AirHit[static_cast<std::size_t>(entry.airHit)];
}

std::array<std::optional<int32_t>, kRateCount> RatesDiffering(const CorrectionSettingsRec& inForce,
                                                              const CorrectionSettingsRec& fromFile) {
    CorrectionSettingsRec now = inForce;
    CorrectionSettingsRec file = fromFile;
    std::array<std::optional<int32_t>, kRateCount> rates;
    for (int index = 0; index < kRateCount; ++index) {
        if (RateAt(now, index) != RateAt(file, index))
            rates[static_cast<std::size_t>(index)] = RateAt(now, index);
    }
    return rates;
}

CorrectionSettingsRec RatesApplied(const CorrectionSettingsRec& fromFile,
                                   const std::array<std::optional<int32_t>, kRateCount>& rates) {
    CorrectionSettingsRec settings = fromFile;
    for (int index = 0; index < kRateCount; ++index) {
        if (const std::optional<int32_t>& rate = rates[static_cast<std::size_t>(index)])
            RateAt(settings, index) = *rate;
    }
    return settings;
}

CandidateRows FindCandidateRows(const QStringList& tableNames, const QStringList& names) {
    QHash<QString, std::deque<int>> rowsOfName;
    for (qsizetype row = 0; row < tableNames.size(); ++row)
        rowsOfName[tableNames[row]].push_back(static_cast<int>(row));
    CandidateRows found;
    for (const QString& name : names) {
        const auto it = rowsOfName.find(name);
        if (it == rowsOfName.end() || it->empty()) {
            found.missing.push_back(name);
            continue;
        }
        found.rows.push_back(it->front());
        it->pop_front();
    }
    return found;
}
