#pragma once
// A log line that the other side of an online match can cause as often as it likes: the first time
// it is written, after that at most once every so often with the number of times so far, so that no
// peer can fill the log.
#include <cstdint>
#include <string>

class KANetLogLine {
 public:
  static constexpr int64_t kEveryMs = 10000;

  // Counts one more time; true when the line is to be written now.
  bool Due(int64_t nowMs);
  // The times counted so far.
  int32_t Count() const { return count_; }
  // The text, with the times so far when they are more than one: "TEXT (N times so far)".
  std::string Counted(const std::string& text) const;

 private:
  int32_t count_ = 0;
  int64_t writtenMs_ = 0;
};
