#pragma once

#include "data/Unitini.h"
#include "search/ComboSearch.h"

#include <array>
#include <cstdint>
#include <string>

/// Keeps the program-wide values a test may change (the program directory, the settings file and the
/// rates read from it, the program's search state) and puts them back when it goes.
class SavedGlobals {
public:
    SavedGlobals()
        : m_programDir(zelkomo::ProgramDir), m_iniFileName(zelkomo::IniFileName),
          m_settings(zelkomo::CorrectionSettings) {
        const zelkomo::ComboSearch& search = zelkomo::ProgramSearch();
        m_wazaTable = search.WazaTable;
        m_wazaCount = search.WazaCount;
        m_positionRate = search.PositionRate;
        m_progressCount = search.ProgressCount;
    }
    ~SavedGlobals() {
        zelkomo::ProgramDir = m_programDir;
        zelkomo::IniFileName = m_iniFileName;
        zelkomo::CorrectionSettings = m_settings;
        zelkomo::ComboSearch& search = zelkomo::ProgramSearch();
        search.WazaTable = m_wazaTable;
        search.WazaCount = m_wazaCount;
        search.PositionRate = m_positionRate;
        search.ProgressCount = m_progressCount;
    }
    SavedGlobals(const SavedGlobals&) = delete;
    SavedGlobals& operator=(const SavedGlobals&) = delete;

private:
    std::string m_programDir;
    std::string m_iniFileName;
    zelkomo::CorrectionSettingsRec m_settings;
    std::array<zelkomo::WazaTableRec, zelkomo::kWazaTableSize> m_wazaTable;
    int m_wazaCount = 0;
    std::array<int32_t, zelkomo::kPositionCount> m_positionRate{};
    int m_progressCount = 0;
};
