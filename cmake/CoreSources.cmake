# The core's sources, for the main build and for the fuzzers' build, which compiles them again with
# its instrumentation. ZELKOMO_CORE_SOURCES build everywhere; the POSIX (ICU) or the Windows ones are
# added beside them.
set(_core ${CMAKE_CURRENT_LIST_DIR}/..)
set(ZELKOMO_CORE_SOURCES
    ${_core}/data/ByteString.cpp
    ${_core}/data/Failure.cpp
    ${_core}/data/FileRead.cpp
    ${_core}/data/IniFile.cpp
    ${_core}/data/Unitini.cpp
    ${_core}/data/DataDirectory.cpp
    ${_core}/data/LineList.cpp
    ${_core}/data/MoveData.cpp
    ${_core}/data/NativePath.cpp
    ${_core}/data/Utf.cpp
    ${_core}/data/TextEncoding.cpp
    ${_core}/data/TableCheck.cpp
    ${_core}/data/MoveTableFolder.cpp
    ${_core}/data/ComboRules.cpp
    ${_core}/search/ComboSearch.cpp
    ${_core}/search/ComboStore.cpp
    ${_core}/search/Damage.cpp
    ${_core}/search/ComboOrder.cpp
    ${_core}/search/ComboTextOrder.cpp
    ${_core}/search/ComboFilter.cpp
    ${_core}/search/RankingCsv.cpp
    ${_core}/search/LineCount.cpp
    ${_core}/search/BestSearch.cpp
    ${_core}/search/CompiledRules.cpp
)
set(ZELKOMO_CORE_POSIX_SOURCES
    ${_core}/data/CaseFold_icu.cpp
    ${_core}/data/FileRead_posix.cpp
    ${_core}/data/LongPath_posix.cpp
    ${_core}/data/NativePath_posix.cpp
    ${_core}/data/ShiftJis_icu.cpp
)
set(ZELKOMO_CORE_WINDOWS_SOURCES
    ${_core}/data/CaseFold_table.cpp
    ${_core}/data/FileRead_win.cpp
    ${_core}/data/NativePath_win.cpp
    ${_core}/data/ShiftJis_win.cpp
    ${_core}/data/WidePath.cpp
)
unset(_core)
