#pragma once
// Modal error dialog. With KAROM_NO_DIALOGS=1 or without a display the text goes to standard error.
#include <string>

namespace platform {
bool DialogsEnabled();
void ShowErrorDialog(const std::string& text);
}  // namespace platform
