#pragma once
// One open file: binary (little-endian records) or text (lines).
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/core/kex_object.h"

struct TScript;

// Raised by every failing open, read, write or close; callers that must survive catch it.
class KEXIOError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KEXFile : public KEXObject {
 public:
  struct TSettings {
    std::FILE* Handle = nullptr;  // binary and text files alike; text lines end in CR LF
    std::string FileName;
    int32_t Kind = -1;
    int32_t Access = 0;
    int32_t Append = 0;
  };

  explicit KEXFile(KEXObject* parent);
  KEXFile(KEXObject* parent, const std::string& path, int32_t kind, int32_t access);
  ~KEXFile() override;

  void Open(const std::string& path, int32_t kind, int32_t access, int32_t append);
  void Close();
  // Flushes what was written and asks the system to put it on the disk (fsync).
  void Sync();
  bool Eof();
  bool IsOpen() const { return Settings.Kind != -1; }

  std::string ReadString();
  void WriteString(const std::string& text);
  int32_t ReadInt();
  void WriteInt(int32_t value);
  uint8_t ReadByte();
  uint16_t ReadWord();
  void ReadBlock(void* buffer, size_t count);
  void WriteBlock(const void* buffer, size_t count);

  std::string ReadLine();
  void WriteLine(const std::string& text);

  void LoadScript(const std::string& path, TScript& script);

  TSettings Settings;

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  void RequireOpen(int32_t kind) const;
};
