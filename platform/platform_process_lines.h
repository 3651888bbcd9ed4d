#pragma once
// What the POSIX and Windows parts of RunReadingLines share.
#include <cstdio>
#include <functional>
#include <string>

namespace platform {
// Hands each line of stream to onLine without its line end ("\n" or "\r\n"), the last one too when it
// has none.
void ForEachLine(std::FILE* stream, const std::function<void(const std::string&)>& onLine);
}  // namespace platform
