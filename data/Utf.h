#pragma once

#include <string>
#include <string_view>

// UTF-8 and UTF-16 converted into each other in standard C++, replacing what is ill-formed as ICU
// does, for the builds without ICU.
namespace zelkomo {

/// text as UTF-16. Each maximal ill-formed part of text (a byte that starts no sequence, or the
/// start of a sequence cut short, an overlong form or a surrogate) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

/// text as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace zelkomo
