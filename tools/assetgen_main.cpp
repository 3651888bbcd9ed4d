// karom_assetgen RUN_FOLDER: writes the game's data into RUN_FOLDER.
#include "assetgen.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace {

// Runs `step` and prints its time in seconds. The steady clock is used so that a change of the
// system clock during a step cannot skew the figure. The label is left-aligned in 16 columns so
// the timings line up.
template <typename Step>
void Timed(const char* what, Step step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("karom_assetgen: %-16s %.2f s\n", what, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: karom_assetgen RUN_FOLDER\n");
    return 2;
  }
  const std::filesystem::path run_dir = argv[1];
  // The steps run in this order, and the first exception stops the rest. The failing step prints
  // no timing line, and files already written stay in RUN_FOLDER.
  try {
    Timed("board pictures", [&] { assetgen::WriteBoardPictures(run_dir); });
    Timed("icons", [&] { assetgen::WriteIconPictures(run_dir); });
    Timed("menu pictures", [&] { assetgen::WriteMenuPictures(run_dir); });
    Timed("font", [&] { assetgen::WriteFont(run_dir); });
    Timed("sounds", [&] { assetgen::WriteSounds(run_dir); });
    Timed("music", [&] { assetgen::WriteMusic(run_dir); });
  } catch (const std::exception& error) {
    std::fprintf(stderr, "karom_assetgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
