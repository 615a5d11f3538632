#pragma once

// Case folding for matching text without case.
namespace zelkomo {

/// The simple case folding of one UTF-16 unit (ICU's u_foldCase with the default options); a
/// surrogate stays as it is.
char16_t FoldCase(char16_t unit);

} // namespace zelkomo
