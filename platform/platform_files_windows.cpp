/*
 * Windows version of the file operations. UTF-8 paths become wide strings for the C runtime and
 * the Win32 calls, and Win32 failure codes become readable text through SystemMessage.
 */
#include "platform/platform_files.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/platform_text.h"

namespace {
// Windows' own text for an error code, with its trailing line break and full stop cut off. When
// Windows has no text, the result is "error " followed by the code.
std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? platform::Utf8FromWide(std::wstring(text, length)) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}
}  // namespace

namespace platform {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  // The mode is widened too, because _wfopen takes both arguments as wide strings.
  return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

bool FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
    // FlushFileBuffers sets no errno, so EIO is set for callers that read errno.
    errno = EIO;
    return false;
  }
  return true;
}

// MOVEFILE_WRITE_THROUGH returns only once the move is on the disk; the new file's bytes are there
// already (FlushToDisk), so no separate flush of the folder is needed.
TReplaced PutInPlace(const std::string& fresh, const std::string& target, std::string& error) {
  if (MoveFileExW(WideFromUtf8(fresh).c_str(), WideFromUtf8(target).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return TReplaced::Done;
  }
  // GetLastError is read at once, before any other Win32 call can overwrite it.
  error = SystemMessage(GetLastError());
  return TReplaced::Failed;
}

}  // namespace platform
