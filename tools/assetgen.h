// The asset generator: writes every picture, the font, the sounds, the sound list and the music
// of the game below a run folder. Output depends only on the code, never on time or machine.
#pragma once

#include <filesystem>

namespace assetgen {

void WriteBoardPictures(const std::filesystem::path& run_dir);
void WriteIconPictures(const std::filesystem::path& run_dir);
void WriteMenuPictures(const std::filesystem::path& run_dir);
void WriteFont(const std::filesystem::path& run_dir);
void WriteSounds(const std::filesystem::path& run_dir);
void WriteMusic(const std::filesystem::path& run_dir);

}  // namespace assetgen
