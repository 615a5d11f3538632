#include "data/Failure.h"

#include "data/ShiftJis.h"

namespace zelkomo {

ConversionFailure::ConversionFailure(const std::string& text)
    : Failure("'" + ShiftJisToUtf8(text) + "' は整数ではありません"), m_text(text) {}

FileOpenFailure::FileOpenFailure(const std::string& path)
    : Failure("ﾌｧｲﾙ " + path + " は開けません"), m_path(path) {}

} // namespace zelkomo
