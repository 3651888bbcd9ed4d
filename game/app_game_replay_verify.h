#pragma once
// "karom --replay FILE --verify": plays a replay headless, as fast as it can, and tells whether the
// final state's checksum equals the recorded one.
#include <cstdio>
#include <string>

// Exit codes of the check.
inline constexpr int kReplayEqual = 0;
inline constexpr int kReplayDiffers = 1;
inline constexpr int kReplayUnreadable = 2;

// Reads and plays the replay on a game of its own (an engine must exist), printing the final score,
// the checksums' verdict and the time the check took to `out`, and a refusal's reason to `errors`.
int VerifyReplay(const std::string& path, std::FILE* out, std::FILE* errors);
