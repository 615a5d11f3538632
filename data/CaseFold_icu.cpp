#include "data/CaseFold.h"

#include <unicode/uchar.h>

namespace zelkomo {

char16_t FoldCase(char16_t unit) {
    return static_cast<char16_t>(u_foldCase(unit, U_FOLD_CASE_DEFAULT));
}

} // namespace zelkomo
