/*
 * Wraps one stdio handle as a binary file of little-endian records or a text file of lines.
 * Settings records the name, kind, access and append flag, and a Kind of -1 means closed. Open and
 * LoadScript fill Settings and then open the handle, and I/O failures throw KEXIOError with the
 * file name and errno text. ReadBlock and WriteBlock demand an open binary file, and ReadLine and
 * WriteLine an open text file.
 */
#include "engine/services/kex_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_script.h"
#include "platform/platform_files.h"

namespace {
constexpr int32_t kBinary = 0;
constexpr int32_t kText = 1;
constexpr int32_t kRead = 0;
constexpr int32_t kWrite = 1;
constexpr size_t kMaxStringLength = 0xFFFF;
constexpr size_t kMaxScriptLineLength = 255;

// Through the file system a missing file is reported; without an engine or file system, existence
// is only tested silently.
bool ExistsReported(const std::string& path) {
  if (kex() && kex()->FileSystem) return kex()->FileSystem->FileExists(path, true);
  std::error_code error;
  return std::filesystem::is_regular_file(KEXFileSystem::NativePath(path), error);
}

const char* OpenMode(int32_t kind, int32_t access, int32_t append) {
  // Text append uses binary append mode so written CR LF endings stay as they are. An access other
  // than read or write opens an existing file for both.
  if (kind == kText && append == 1) return "ab";
  if (access == kRead) return "rb";
  if (access == kWrite) return "wb";
  return "r+b";
}
}  // namespace

KEXFile::KEXFile(KEXObject* parent) : KEXObject(parent, "KEX File") {}

KEXFile::KEXFile(KEXObject* parent, const std::string& path, int32_t kind, int32_t access) : KEXFile(parent) {
  Open(path, kind, access, 0);
}

KEXFile::~KEXFile() {
  if (Settings.Handle) std::fclose(Settings.Handle);
}

void KEXFile::Fail(const std::string& what) const {
  throw KEXIOError(what + " \"" + Settings.FileName + "\"" + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

void KEXFile::Open(const std::string& path, int32_t kind, int32_t access, int32_t append) {
  if (IsOpen()) Close();
  // A read of a missing file returns with nothing open and any earlier file already closed, so
  // callers must check IsOpen.
  if (access == kRead && !ExistsReported(path)) return;
  Settings.FileName = path;
  Settings.Kind = kind;
  Settings.Access = access;
  Settings.Append = append;
  // Appending goes to an existing file only; it never creates one.
  std::error_code error;
  if (kind == kText && append == 1 && !std::filesystem::is_regular_file(KEXFileSystem::NativePath(path), error)) {
    // The object is marked closed before throwing, so IsOpen stays false after the failed open.
    Settings.Kind = -1;
    // ENOENT gives Fail a reason to append, because no system call failed here.
    errno = ENOENT;
    Fail("Cannot append to");
  }
  // errno is cleared so that Fail shows only the open's own reason, or none.
  errno = 0;
  Settings.Handle = platform::OpenFile(KEXFileSystem::NativePath(path), OpenMode(kind, access, append));
  if (!Settings.Handle) {
    Settings.Kind = -1;
    Fail("Cannot open");
  }
}

void KEXFile::Close() {
  // Closing an object that never opened only marks it closed.
  if (!Settings.Handle) {
    Settings.Kind = -1;
    return;
  }
  errno = 0;
  const int result = std::fclose(Settings.Handle);
  // The handle is dropped before any throw, so a failed close is never retried, not even by the
  // destructor.
  Settings.Handle = nullptr;
  Settings.Kind = -1;
  if (result != 0) Fail("Cannot close");
}

void KEXFile::Sync() {
  if (!Settings.Handle) return;
  errno = 0;
  if (!platform::FlushToDisk(Settings.Handle)) Fail("Cannot flush to disk");
}

bool KEXFile::Eof() {
  // A closed object, a write-only file or a text file opened for append has nothing to read, so
  // each reports end.
  if (!Settings.Handle || Settings.Access == kWrite || (Settings.Kind == kText && Settings.Append == 1)) return true;
  errno = 0;
  const int next = std::fgetc(Settings.Handle);
  if (next == EOF) {
    if (std::ferror(Settings.Handle)) Fail("Cannot read from");
    return true;
  }
  // The peeked byte is pushed back, so Eof leaves the read position unchanged and turns true right
  // after the last byte is read.
  std::ungetc(next, Settings.Handle);
  return false;
}

void KEXFile::RequireOpen(int32_t kind) const {
  if (!Settings.Handle || Settings.Kind != kind) {
    errno = 0;
    // errno is cleared so that the message carries no stale system reason.
    Fail(kind == kBinary ? "No binary file open for" : "No text file open for");
  }
}

void KEXFile::ReadBlock(void* buffer, size_t count) {
  RequireOpen(kBinary);
  errno = 0;
  // A short read throws, so a truncated record never comes back partly filled; a count of zero
  // skips stdio.
  if (count > 0 && std::fread(buffer, 1, count, Settings.Handle) != count) Fail("Read past the end of");
}

void KEXFile::WriteBlock(const void* buffer, size_t count) {
  RequireOpen(kBinary);
  errno = 0;
  if (count > 0 && std::fwrite(buffer, 1, count, Settings.Handle) != count) Fail("Cannot write to");
}

std::string KEXFile::ReadString() {
  // A string record is a 16-bit little-endian length followed by that many bytes, with no
  // terminator.
  const uint16_t length = ReadWord();
  std::string text(length, '\0');
  ReadBlock(text.data(), length);
  return text;
}

void KEXFile::WriteString(const std::string& text) {
  if (text.size() > kMaxStringLength) {
    // The length field holds 16 bits; a longer text would leave a record that cannot be read back.
    if (kex()) {
      kex()->ReportError("KX_FILE", "String of " + std::to_string(text.size()) + " bytes is too long for \"" +
                                        Settings.FileName + "\"; nothing written!");
    }
    return;
  }
  const uint16_t length = static_cast<uint16_t>(text.size());
  // The low byte goes first, matching ReadWord: a 300-byte text is written as 0x2C 0x01.
  const uint8_t bytes[2] = {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
  WriteBlock(bytes, 2);
  WriteBlock(text.data(), text.size());
}

int32_t KEXFile::ReadInt() {
  uint8_t bytes[4];
  ReadBlock(bytes, 4);
  // The bytes are assembled least significant first whatever the host order; 0xFF 0xFF 0xFF 0xFF
  // reads as -1.
  const uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return static_cast<int32_t>(value);
}

void KEXFile::WriteInt(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  WriteBlock(bytes, 4);
}

uint8_t KEXFile::ReadByte() {
  uint8_t value = 0;
  ReadBlock(&value, 1);
  return value;
}

uint16_t KEXFile::ReadWord() {
  uint8_t bytes[2];
  ReadBlock(bytes, 2);
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

std::string KEXFile::ReadLine() {
  RequireOpen(kText);
  std::string line;
  for (int c = std::fgetc(Settings.Handle); c != EOF; c = std::fgetc(Settings.Handle)) {
    if (c == '\n') break;
    // A CR ends the line and swallows a following LF, so LF, CR LF and a lone CR all end a line
    // alike.
    if (c == '\r') {
      const int next = std::fgetc(Settings.Handle);
      // A character that is not LF starts the next line and is pushed back.
      if (next != '\n' && next != EOF) std::ungetc(next, Settings.Handle);
      break;
    }
    line += static_cast<char>(c);
  }
  errno = 0;
  // End of file without an error returns what was collected, which may be empty.
  if (std::ferror(Settings.Handle)) Fail("Cannot read from");
  return line;
}

void KEXFile::WriteLine(const std::string& text) {
  RequireOpen(kText);
  // The handle is binary, so CR LF is written exactly on every platform.
  const std::string line = text + "\r\n";
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), Settings.Handle) != line.size()) Fail("Cannot write to");
}

void KEXFile::LoadScript(const std::string& path, TScript& script) {
  KEXScript::Clear(script);
  if (IsOpen()) Close();
  Settings.FileName = path;
  Settings.Kind = kText;
  Settings.Access = kRead;
  Settings.Append = 0;
  errno = 0;
  // This opens directly, without the existence report that Open makes, so a missing script throws
  // instead of leaving the object closed.
  Settings.Handle = platform::OpenFile(KEXFileSystem::NativePath(path), "rb");
  if (!Settings.Handle) {
    Settings.Kind = -1;
    Fail("Cannot open");
  }
  // An empty file still adds one empty line, and a final line break adds none, because Eof is
  // tested only after each read.
  do {
    // Each line is cut to 255 characters before it is added.
    KEXScript::AddLine(script, ReadLine().substr(0, kMaxScriptLineLength));
  } while (!Eof());
  Close();
}
