#pragma once

#include "data/CorrectionSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelkomo {

/// The directory of the running program, with its trailing separator. Every data file is found here.
extern std::string ProgramDir;
/// Full path of the settings file: JoinPath(ProgramDir, "zelkomo.ini").
extern std::string IniFileName;

#ifdef _WIN32
/// Separator of this machine's paths, the one JoinPath adds.
inline constexpr char kPathSeparator = '\\';
/// Every byte that separates folders in this machine's paths: Windows takes "/" as well.
inline constexpr std::string_view kPathSeparators = "\\/";
#else
/// Separator of this machine's paths, the one JoinPath adds.
inline constexpr char kPathSeparator = '/';
/// Every byte that separates folders in this machine's paths.
inline constexpr std::string_view kPathSeparators = "/";
#endif

constexpr bool IsPathSeparator(char byte) {
    return kPathSeparators.find(byte) != std::string_view::npos;
}

/// dir + name, with one separator between them; any separator that already ends dir is not doubled.
std::string JoinPath(std::string_view dir, std::string_view name);

/// The directory part of a file path, up to and including its last separator ("" when it has none).
std::string DirectoryOf(std::string_view path);

/// What reading the settings file found.
enum class SettingsFileState {
    Read,       ///< its text is held for the lookups
    Unreadable, ///< missing, unreadable or no regular file: every key takes its default
    TooLarge,   ///< over kIniFileLimit: ignored, every key takes its default
};

/// Reads IniFileName once into memory; every ReadIniString after it looks up in that copy.
SettingsFileState LoadIniFile();

/// The settings file lookup: ReadProfileString on IniFileName, looked up in the copy LoadIniFile
/// made (made now when the copy held is not of IniFileName).
std::string ReadIniString(std::string_view section, std::string_view key, std::string_view defaultValue);

/// The digits "0".."9" of text converted with StrToInt; 0 when there are none.
int32_t DigitsToInt(std::string_view text);

extern CorrectionSettingsRec CorrectionSettings;
/// The calculation method of the session; the properties dialog sets it, nothing reads it from a file.
extern CalcMethod CalculationMethod;

/// Reads IniFileName (LoadIniFile) and the fourteen rates from it into CorrectionSettings, in
/// file-table order, and says what it found. All fields start at 0; a value that fails to convert
/// throws, leaving it and every later field at 0.
SettingsFileState ReadCorrectionSettings();

} // namespace zelkomo
