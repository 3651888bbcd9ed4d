/*
 * Counts each occurrence; Due passes the first, then at most one per kEveryMs after the last
 * written.
 */
#include "game/app_net_log.h"

bool KANetLogLine::Due(int64_t nowMs) {
  if (++count_ > 1 && nowMs - writtenMs_ < kEveryMs) return false;
  writtenMs_ = nowMs;
  return true;
}

std::string KANetLogLine::Counted(const std::string& text) const {
  if (count_ <= 1) return text;
  return text + " (" + std::to_string(count_) + " times so far)";
}
