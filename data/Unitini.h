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

/// dir + name, with one separator between them; any separator that already ends dir is not doubled.
std::string JoinPath(std::string_view dir, std::string_view name);

/// What reading the settings file found.
enum class SettingsFileState {
    Read,        ///< its text is held for the lookups
    Unreadable,  ///< missing, unreadable or no regular file: every key takes its default
    TooLarge,    ///< over kIniFileLimit: ignored, every key takes its default
    PathTooLong, ///< its path holds a name longer than the system takes: every key takes its default
};

/// Reads IniFileName once into memory; every ReadIniString after it looks up in that copy.
SettingsFileState LoadIniFile();

/// The settings file lookup: ReadProfileString on IniFileName, looked up in the copy LoadIniFile
/// made (made now when the copy held is not of IniFileName).
std::string ReadIniString(std::string_view section, std::string_view key, std::string_view defaultValue);

/// The digits "0".."9" of text converted with StrToInt; 0 when there are none.
int32_t DigitsToInt(std::string_view text);

extern CorrectionSettingsRec CorrectionSettings;

/// Reads IniFileName (LoadIniFile) and the fourteen rates from it into CorrectionSettings, in
/// file-table order, and says what it found. All fields start at 0; a value that fails to convert
/// throws, leaving it and every later field at 0.
SettingsFileState ReadCorrectionSettings();

} // namespace zelkomo
