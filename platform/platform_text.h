#pragma once
// UTF-8, the game's text everywhere, and the UTF-16 of Windows' wide-character functions.
#ifdef _WIN32
#include <string>

namespace platform {
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
}  // namespace platform
#endif
