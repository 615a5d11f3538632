#include "data/ShiftJis.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace zelkomo {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

/// One converter per thread, opened on first use: opening one costs far more than a short line.
UConverter* converter() {
    thread_local std::unique_ptr<UConverter, ConverterCloser> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* opened = ucnv_open("windows-31j", &status);
        if (U_FAILURE(status))
            throw std::runtime_error("Shift-JIS converter unavailable");
        // Only without a one-byte substitute does ICU decode a bad byte as U+FFFD; with one (0x1A
        // here) it gives the control character U+001A, which shows as nothing. FC FC stays the
        // substitute for encoding.
        ucnv_setSubstChars(opened, "\xFC\xFC", 2, &status);
        return std::unique_ptr<UConverter, ConverterCloser>(opened);
    }();
    return instance.get();
}

} // namespace

std::u16string ShiftJisToUtf16(std::string_view bytes) {
    std::u16string out;
    if (bytes.empty())
        return out;
    // A Shift-JIS byte never yields more than one UTF-16 unit.
    out.resize(bytes.size());
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = converter();
    ucnv_resetToUnicode(cnv);
    int32_t length = ucnv_toUChars(cnv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                   static_cast<int32_t>(bytes.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        ucnv_resetToUnicode(cnv);
        length = ucnv_toUChars(cnv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                               static_cast<int32_t>(bytes.size()), &status);
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw std::runtime_error("Shift-JIS decoding failed");
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string ShiftJisToUtf8(std::string_view bytes) {
    std::u16string wide = ShiftJisToUtf16(bytes);
    std::string out;
    icu::UnicodeString(false, wide.data(), static_cast<int32_t>(wide.size())).toUTF8String(out);
    return out;
}

std::string Utf16ToShiftJis(std::u16string_view text) {
    std::string out;
    if (text.empty())
        return out;
    out.resize(text.size() * 2);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = converter();
    ucnv_resetFromUnicode(cnv);
    int32_t length = ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                     static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(cnv);
        length = ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                 static_cast<int32_t>(text.size()), &status);
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw std::runtime_error("Shift-JIS encoding failed");
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string Utf8ToShiftJis(std::string_view text) {
    const icu::UnicodeString wide =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return Utf16ToShiftJis(std::u16string_view(wide.getBuffer(), static_cast<std::size_t>(wide.length())));
}

} // namespace zelkomo
