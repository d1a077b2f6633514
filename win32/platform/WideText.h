// Texts crossing to Windows. Inside the programs every text is UTF-8; the
// system's "W" calls take UTF-16. Both directions refuse what they cannot
// carry whole (malformed UTF-8, an encoded surrogate, a surrogate without
// its pair): a name is never changed into another one on the way. A refusal
// leaves ERROR_NO_UNICODE_TRANSLATION for GetLastError().
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// A UTF-16 text for the "W" calls, or a refused one (false). Its own small
// buffer rather than std::wstring, whose members each program would carry
// once more. Always followed by two NULs: a list of one path, as the
// shell's file operation takes it.
class WideText {
public:
    WideText() = default;  // refused
    // `length` NULs, for a call to write into.
    explicit WideText(std::size_t length);
    WideText(WideText&& other) noexcept : text_(other.text_), length_(other.length_) { other.text_ = nullptr; }
    WideText& operator=(WideText&& other) noexcept;
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
    ~WideText() { delete[] text_; }

    explicit operator bool() const { return text_ != nullptr; }
    const wchar_t* c_str() const { return text_; }
    wchar_t* data() { return text_; }
    std::size_t size() const { return length_; }
    std::wstring_view view() const { return {text_, length_}; }
    // Keeps the first `length` units (no more than it holds).
    void shorten(std::size_t length);

private:
    wchar_t* text_ = nullptr;
    std::size_t length_ = 0;
};

// UTF-8 as UTF-16 (embedded NULs kept). Given `call`, the call the text
// was meant for, a refused text is traced (win32/platform/Win32Trace.h).
WideText toWide(std::string_view utf8, const char* call = nullptr);

// UTF-16 as UTF-8: `length` units (embedded NULs kept), or with -1 those
// up to the first NUL.
std::optional<std::string> toUtf8(const wchar_t* wide, int length = -1);

// Paths from this many UTF-16 units on reach the file calls in the "\\?\"
// form: the lowest of the system's own limits is CreateDirectory's, MAX_PATH
// less room for an 8.3 name (248), and below it every call takes a path as
// it is.
inline constexpr std::size_t kLongPathFrom = 248;

// A path for the file and folder calls: as toWide, and from kLongPathFrom on
// the full path (GetFullPathNameW: "/" as "\", no "." or ".." parts, since
// the long form takes every character literally) behind "\\?\", or a share's
// behind "\\?\UNC\". Refused (ERROR_INVALID_NAME) when it holds a NUL, which
// would cut it short.
WideText toSystemPath(std::string_view path, const char* call = nullptr);

// A path the system gave (a program's file name), as toUtf8 but without a
// "\\?\" or "\\?\UNC\" in front.
std::optional<std::string> fromSystemPath(const wchar_t* path, int length = -1);

} // namespace win32
