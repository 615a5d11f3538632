#pragma once

#include <string>
#include <string_view>

// The one place that converts Shift-JIS (ICU's "windows-31j") to and from Unicode. Bytes that do not
// decode become U+FFFD; characters without a Shift-JIS form become ICU's substitute. The Windows
// build takes the characters from the system's code page 932 and gives the same results.
namespace zelkomo {

std::u16string ShiftJisToUtf16(std::string_view bytes);
std::string ShiftJisToUtf8(std::string_view bytes);
std::string Utf16ToShiftJis(std::u16string_view text);
std::string Utf8ToShiftJis(std::string_view text);

} // namespace zelkomo
