#pragma once

#include <string_view>

// How a data file that should be Shift-JIS was written instead.
namespace zelkomo {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

/// True when every byte decodes as Shift-JIS (windows-31j): nothing shows as U+FFFD.
bool IsShiftJis(std::string_view bytes);

/// True when bytes are well-formed UTF-8 holding at least one character beyond ASCII. Shift-JIS text
/// with kana or kanji almost never is.
bool IsUtf8BeyondAscii(std::string_view bytes);

/// True when a file's bytes are UTF-16: a byte-order mark of either order, or NUL bytes all in the
/// same half of the 16-bit units of a file of whole units, in at least a quarter of them, as ASCII
/// characters in UTF-16 leave them.
bool IsUtf16(std::string_view bytes);

} // namespace zelkomo
