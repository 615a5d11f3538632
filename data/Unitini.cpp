#include "data/Unitini.h"

#include "data/ByteString.h"
#include "data/FileRead.h"
#include "data/IniFile.h"
#include "data/NativePath.h"

#include <utility>

namespace zelkomo {

std::string ProgramDir;
std::string IniFileName;
CorrectionSettingsRec CorrectionSettings;

namespace {

/// The settings file as read at start-up, so that the fourteen lookups open it once, not fourteen
/// times.
struct SettingsCopy {
    bool loaded = false;
    std::string fileName;
    std::string text;
};

SettingsCopy& settingsCopy() {
    static SettingsCopy copy;
    return copy;
}

} // namespace

// The separator "/" (0x2F) is never the second byte of a Shift-JIS character, nor part of a UTF-8
// sequence, so the last byte alone tells whether a directory ends with one, in either encoding; the
// paths of this machine are UTF-8. On Windows "\" (0x5C) can be a second Shift-JIS byte, but paths
// there are always UTF-8, made from the system's UTF-16 names.
std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (dir.empty() || !IsPathSeparator(dir.back()))
        path += kPathSeparator;
    path += name;
    return path;
}

SettingsFileState LoadIniFile() {
    SettingsCopy& copy = settingsCopy();
    std::string bytes;
    const ReadResult result = ReadFileBounded(IniFileName, kIniFileLimit, bytes);
    copy.loaded = true;
    copy.fileName = IniFileName;
    // An unreadable or ignored file holds no keys, so every lookup gives its default.
    copy.text = result == ReadResult::Read ? ProfileText(std::move(bytes)) : std::string();
    switch (result) {
    case ReadResult::Read:
        return SettingsFileState::Read;
    case ReadResult::TooLarge:
        return SettingsFileState::TooLarge;
    case ReadResult::CannotOpen:
        break;
    }
    // A missing file is the usual case; one the system cannot even look for is told apart.
    return WhyCannotOpen(IniFileName) == OpenFailure::TooLong ? SettingsFileState::PathTooLong
                                                              : SettingsFileState::Unreadable;
}

std::string ReadIniString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    const SettingsCopy& copy = settingsCopy();
    if (!copy.loaded || copy.fileName != IniFileName)
        LoadIniFile();
    return LookUpProfileString(copy.text, section, key, defaultValue);
}

int32_t DigitsToInt(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits.empty() ? 0 : StrToInt(digits);
}

SettingsFileState ReadCorrectionSettings() {
    struct Entry {
        const char* section;
        const char* key;
        const char* defaultText;
        int32_t CorrectionSettingsRec::*field;
        int airHit; // index into AirHit when field is null
    };
    static const Entry entries[] = {
        {"hit", "normal", "1.00", &CorrectionSettingsRec::Normal, 0},
        {"hit", "counter", "1.50", &CorrectionSettingsRec::Counter, 0},
        {"hit", "kouka", "1.25", &CorrectionSettingsRec::Kouka, 0},
        {"hit", "half", "0.50", &CorrectionSettingsRec::Half, 0},
        {"hit", "bound", "0.50", &CorrectionSettingsRec::Bound, 0},
        {"hit", "wallhit", "0.80", &CorrectionSettingsRec::WallHit, 0},
        {"airhit", "hit1", "0.80", nullptr, 1},
        {"airhit", "hit2", "0.80", nullptr, 2},
        {"airhit", "hit3", "0.64", nullptr, 3},
        {"airhit", "hit4", "0.51", nullptr, 4},
        {"airhit", "hit5", "0.40", nullptr, 5},
        {"airhit", "hit6", "0.32", nullptr, 6},
        {"airhit", "hit7", "0.26", nullptr, 7},
        {"airhit", "hit8", "0.20", nullptr, 8},
    };
    const SettingsFileState state = LoadIniFile();
    CorrectionSettings = CorrectionSettingsRec{};
    for (const Entry& entry : entries) {
        int32_t value = DigitsToInt(ReadIniString(entry.section, entry.key, entry.defaultText));
        if (entry.field)
            CorrectionSettings.*entry.field = value;
        else
            CorrectionSettings.AirHit[static_cast<std::size_t>(entry.airHit)] = value;
    }
    return state;
}

} // namespace zelkomo
