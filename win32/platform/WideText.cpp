#include "win32/platform/WideText.h"

#include "shared/base/TextEncoding.h"
#include "win32/platform/Win32Trace.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

namespace win32 {
namespace {

constexpr wchar_t kLongForm[] = L"\\\\?\\";
constexpr wchar_t kLongShareForm[] = L"\\\\?\\UNC\\";

// "\\?\..." or "\\.\...": a path the system takes literally already.
bool isLiteral(const wchar_t* path) {
    return path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

// Nothing, with the error left for GetLastError() and, given `call`, traced.
WideText refused(std::string_view text, const char* call, DWORD error = 0) {
    if (error) SetLastError(error);
    if (call) traceLastError(call, std::string(text));
    return {};
}

} // namespace

WideText::WideText(std::size_t length) : text_(new wchar_t[length + 2]()), length_(length) {}

WideText& WideText::operator=(WideText&& other) noexcept {
    if (this != &other) {
        delete[] text_;
        text_ = other.text_;
        length_ = other.length_;
        other.text_ = nullptr;
    }
    return *this;
}

void WideText::shorten(std::size_t length) {
    if (!text_ || length >= length_) return;
    length_ = length;
    text_[length] = text_[length + 1] = L'\0';
}

WideText toWide(std::string_view utf8, const char* call) {
    // Counted first, then written: one buffer of the right length.
    std::size_t length = 0;
    if (!shared::forEachUtf16Unit(utf8, [&](char16_t) { ++length; }))
        return refused(utf8, call, ERROR_NO_UNICODE_TRANSLATION);
    WideText wide(length);
    wchar_t* out = wide.data();
    shared::forEachUtf16Unit(utf8, [&](char16_t unit) { *out++ = static_cast<wchar_t>(unit); });
    return wide;
}

std::optional<std::string> toUtf8(const wchar_t* wide, int length) {
    const std::size_t count = length < 0 ? std::wcslen(wide) : static_cast<std::size_t>(length);
    auto utf8 = shared::utf16UnitsToUtf8(wide, count);
    if (!utf8) SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return utf8;
}

WideText toSystemPath(std::string_view path, const char* call) {
    if (path.find('\0') != std::string_view::npos) return refused(path, call, ERROR_INVALID_NAME);
    WideText wide = toWide(path, call);
    if (!wide || wide.size() < kLongPathFrom || isLiteral(wide.c_str())) return wide;
    // The full path is written behind room for the prefix: four units for
    // "\\?\"; a share's "\\server" is moved two more to the right, and
    // "\\?\UNC\" takes the place of its two backslashes.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    WideText full(size + 6);
    wchar_t* text = full.data();
    const DWORD length = size ? GetFullPathNameW(wide.c_str(), size, text + 4, nullptr) : 0;
    if (length == 0 || length >= size) return refused(path, call);
    const bool share = text[4] == L'\\' && text[5] == L'\\';
    if (share) std::memmove(text + 6, text + 4, length * sizeof(wchar_t));
    std::memcpy(text, share ? kLongShareForm : kLongForm, (share ? 8 : 4) * sizeof(wchar_t));
    full.shorten(length + (share ? 6 : 4));
    return full;
}

std::optional<std::string> fromSystemPath(const wchar_t* path, int length) {
    auto text = toUtf8(path, length);
    // "\\?\C:\..." is "C:\...", "\\?\UNC\server\..." is "\\server\...".
    if (text && text->size() >= 4 && std::memcmp(text->data(), "\\\\?\\", 4) == 0) {
        const bool share = text->size() >= 8 && std::memcmp(text->data() + 4, "UNC\\", 4) == 0;
        text->erase(text->begin() + (share ? 2 : 0), text->begin() + (share ? 8 : 4));
    }
    return text;
}

} // namespace win32
