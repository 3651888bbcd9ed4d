#pragma once
// Where the program is and where an installed game keeps what it writes. Linux follows the XDG base
// folders; Windows keeps settings, table and replays in %APPDATA%\Karom and the log in
// %LOCALAPPDATA%\Karom.
#include <string>

namespace platform {

// The folder of the running program, with a trailing "/"; "./" when the system cannot say.
std::string ProgramFolder();

// The running user may create files in the folder (a portable run keeps its files there).
bool FolderWritable(const std::string& folder);

// The per-user folders of an installed game, each without a trailing separator; not created here.
struct TUserFolders {
  std::string State;   // the log
  std::string Data;    // the high-score table, the last joined address, replays
  std::string Config;  // the player's own settings and pad mappings
};
TUserFolders UserFolders();

// Where an installed game writes its log and its table, in the words of --help.
const char* InstalledFilesText();

// Whether a portable run keeps the player's own settings beside the program (in its data folder)
// rather than in the user's settings folder: so on Windows; on Linux they always go to XDG's.
bool PortableSettingsBesideProgram();

}  // namespace platform
