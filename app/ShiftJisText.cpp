#include "app/ShiftJisText.h"

#include "data/ShiftJis.h"

QString FromShiftJis(std::string_view bytes) {
    const std::u16string wide = zelkomo::ShiftJisToUtf16(bytes);
    return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
}
