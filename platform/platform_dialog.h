#pragma once
// Modal error dialog. With KAROM_NO_DIALOGS=1 or without a display the text goes to standard error.
#include <string>

namespace platform {
bool DialogsEnabled();
void ShowErrorDialog(const std::string& text);
// Writes the text to standard error and, when dialog is true and dialogs are on, shows it in the dialog too.
void AnnounceError(const std::string& text, bool dialog);
}  // namespace platform
