/*
 * Draws the high-score table and the name-entry screen, with a letter picker under the typed name
 * when a pad is connected. All values come from the game: its high-score entries, the player
 * entering, the name so far and the picker's current cell. PickerX and PickerY lay the cells out
 * in a grid, and PickerLabel gives each cell its text.
 */
#include "game/screens/app_glscene_highscore.h"

#include "engine/gl/gl_main.h"
#include "engine/gl2d/gl_2D.h"
#include "game/app_game_highscore.h"
#include "game/app_game_main.h"
#include "game/screens/app_glscene_main.h"

KAGLSHighScore::KAGLSHighScore(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL High Score"), Scene(scene), game_(game) {}

void KAGLSHighScore::RenderTable() {
  Scene->DrawGlowText(kAlignCentre, "High Score", 320, 60, 4.0f);
  const KAGHighScore& table = *game_.HighScores;
  // Rows step 30 down from y 150; names are left-aligned at 130 and values right-aligned at 500.
  for (int32_t i = 0; i < KAGHighScore::kEntries; ++i) {
    const float y = 150.0f + 30.0f * static_cast<float>(i);
    const KAGHighScore::TEntry& entry = table.Entries[i];
    Scene->DrawGlowText(kAlignLeft, entry.EntryName, 130, y, 1.5f);
    Scene->DrawGlowText(kAlignRight, std::to_string(entry.EntryValue), 500, y, 1.5f);
  }
}

void KAGLSHighScore::RenderNameEntry() {
  Scene->DrawGlowText(kAlignCentre, "Enter High Score", 320, 120, 4.0f);
  // prompt_ is rebuilt in place each frame; EntryPlayer 2 gives "Player 2, your name please:".
  prompt_.assign("Player ").append(std::to_string(game_.EntryPlayer)).append(", your name please:");
  Scene->DrawGlowText(kAlignCentre, prompt_, 320, 220, 2.5f);
  Scene->DrawGlowText(kAlignCentre, game_.EntryName, 320, 270, 2.5f);
  if (game_.PadConnected()) RenderLetterPicker(game_.PickerCell);
}

namespace {
// The column is cell % kPickerColumns at x 80 + 40 * column, and the row is cell / kPickerColumns
// at y 330 + 35 * row; column 3 of row 1, for example, lands at 200, 365.
float PickerX(int32_t cell) { return 80.0f + 40.0f * static_cast<float>(cell % kPickerColumns); }
float PickerY(int32_t cell) { return 330.0f + 35.0f * static_cast<float>(cell / kPickerColumns); }
}  // namespace

void KAGLSHighScore::RenderLetterPicker(int32_t selected) {
  const vec3 grey = {0.6f, 0.6f, 0.6f};
  // A lit box under the cell the D-pad stands on, so that it stands out of the grey grid.
  const float halfWidth = PickerLabel(selected).size() > 1 ? 37.0f : 18.0f;
  const float boxX = PickerX(selected), boxY = PickerY(selected);
  kexgl()->System2D->DrawQuad(kBlendAverage, {0.3f, 0.3f, 0.75f}, boxX - halfWidth, boxY - 16.0f, boxX + halfWidth,
                              boxY + 16.0f, 0.85f);
  for (int32_t cell = 0; cell < kPickerColumns * kPickerRows; ++cell) {
    const float x = PickerX(cell);
    const float y = PickerY(cell);
    const std::string_view label = PickerLabel(cell);
    if (cell == selected) {
      Scene->DrawGlowText(kAlignCentre, label, x, y, 1.8f);
    } else {
      Scene->DrawPlainText(kAlignCentre, label, x, y, 1.5f, grey);
    }
  }
  Scene->DrawPlainText(kAlignCentre, "A: choose   B: delete   Start: done", 320, 445, 1.2f, grey);
}

std::string_view KAGLSHighScore::PickerLabel(int32_t cell) {
  // The delete and done cells are answered before kPickerCharacters is indexed; every other cell
  // must lie within that table.
  if (cell == kPickerDelete) return "DEL";
  if (cell == kPickerDone) return "OK";
  // A space is shown as an underscore, so its cell is not blank; other characters are viewed in
  // place in the table, one character long.
  if (kPickerCharacters[cell] == ' ') return "_";
  return std::string_view(&kPickerCharacters[cell], 1);
}
