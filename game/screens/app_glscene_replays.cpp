/*
 * Draws the replays list and what the replay viewer shows over a match, reading only the game's
 * replays screen and viewer. The list shows a window of at most kShownRows rows starting at the
 * screen's First, with a cursor and, when the list is longer than that window, an "n of m" count.
 * The delete question is drawn last, over the list or the viewer. Two texts are cached with the
 * values they were built from, so they are rebuilt only when those values change.
 */
#include "game/screens/app_glscene_replays.h"

#include <algorithm>
#include <cmath>

#include "engine/gl/gl_main.h"
#include "engine/gl2d/gl_2D.h"
#include "game/app_game_main.h"
#include "game/app_game_replay_viewer.h"
#include "game/app_game_replays_screen.h"
#include "game/screens/app_glscene_main.h"

namespace {
const vec3 kWhite = {1.0f, 1.0f, 1.0f};
const vec3 kGrey = {0.6f, 0.6f, 0.6f};
const vec3 kBlack = {0.0f, 0.0f, 0.0f};
constexpr float kTitleSize = 1.2f;
constexpr float kDetailsSize = 1.0f;
constexpr float kDarkening = 0.6f;

}  // namespace

KAGLSReplays::KAGLSReplays(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL Replays"), Scene(scene), game_(game) {}

void KAGLSReplays::RenderList() {
  const KAGReplaysScreen& screen = *game_.ReplaysScreen;
  Scene->DrawGlowText(kAlignCentre, "Replays", 320, 50, 3.0f);
  // An empty list shows a notice in place of rows; the message and key lines still follow.
  if (screen.Rows().empty()) {
    Scene->DrawGlowText(kAlignCentre, "No replays yet", 320, 200, 2.0f);
    Scene->DrawPlainText(kAlignCentre, "Every match you play is kept here", 320, 245, 1.2f, kGrey);
  } else {
    RenderRows();
  }
  if (!screen.Message.empty()) Scene->DrawPlainText(kAlignCentre, screen.Message, 320, kMessageY, 1.2f, kWhite);
  Scene->DrawPlainText(kAlignCentre, screen.KeysLine(0), 320, kKeysY, 1.0f, kGrey);
  Scene->DrawPlainText(kAlignCentre, screen.KeysLine(1), 320, kKeysY + 20.0f, 1.0f, kGrey);
  if (screen.ConfirmingDelete) RenderDeleteQuestion();
}

void KAGLSReplays::RenderRows() {
  const KAGReplaysScreen& screen = *game_.ReplaysScreen;
  const std::vector<TReplayRow>& rows = screen.Rows();
  const int32_t count = static_cast<int32_t>(rows.size());
  // The window ends at the list's end or kShownRows past First, whichever comes first.
  const int32_t last = std::min(count, screen.First + KAGReplaysScreen::kShownRows);
  for (int32_t i = screen.First; i < last; ++i) {
    const TReplayRow& row = rows[static_cast<size_t>(i)];
    // Rows stand relative to First: the row two below First has its title at 100 + 2 × 44 = 188
    // and its details at 206.
    const float y = kFirstRowY + kRowSpacing * static_cast<float>(i - screen.First);
    Scene->DrawGlowText(kAlignLeft, row.Title, kRowX, y, kTitleSize);
    if (!row.Score.empty()) Scene->DrawGlowText(kAlignRight, row.Score, kScoreX, y, kTitleSize);
    Scene->DrawPlainText(kAlignLeft, row.Details, kRowX, y + kDetailsOffset, kDetailsSize, kGrey);
    // "Kept" stands under the score, right-aligned to the same column.
    if (row.Kept) Scene->DrawPlainText(kAlignRight, "Kept", kScoreX, y + kDetailsOffset, kDetailsSize, kWhite);
  }
  // The cursor's height also counts from First, so it lines up only while Item lies in the window.
  const float cursorY = kFirstRowY + kRowSpacing * static_cast<float>(screen.Item - screen.First);
  Scene->DrawGlowText(kAlignLeft, ">", kCursorX, cursorY, kTitleSize);
  // Where the cursor stands in a list longer than the screen.
  if (count <= KAGReplaysScreen::kShownRows) return;
  // The count text is rebuilt only when the item or the row count has changed: Item 4 in 12 rows
  // gives "5 of 12".
  if (countItem_ != screen.Item || countRows_ != rows.size()) {
    countItem_ = screen.Item;
    countRows_ = rows.size();
    countText_.assign(std::to_string(screen.Item + 1)).append(" of ").append(std::to_string(count));
  }
  Scene->DrawPlainText(kAlignRight, countText_, kScoreX, 78, kDetailsSize, kGrey);
}

void KAGLSReplays::RenderDeleteQuestion() {
  // The quad darkens whatever was drawn before it, the list or the board.
  kexgl()->System2D->DrawQuad(kBlendAverage, kBlack, 0, 0, 640, 480, kDarkening);
  Scene->DrawGlowText(kAlignCentre, "Delete this replay?", 320, 210, 3.0f);
  Scene->DrawGlowText(kAlignCentre, "Return: yes    Escape: no", 320, 270, 1.5f);
}

void KAGLSReplays::RenderViewer() {
  const KAGReplayViewer* viewer = game_.Viewer;
  if (viewer == nullptr) return;
  Scene->DrawPlainText(kAlignLeft, "Replay", 10, 12, 1.0f, kWhite);
  Scene->DrawPlainText(kAlignLeft, viewer->SpeedText(), 100, 12, 1.0f, kWhite);
  Scene->DrawPlainText(kAlignRight, TimeText(viewer->Clock(), viewer->Length()), 630, 12, 1.0f, kWhite);
  // When a replay has ended, the end notice is shown even if the viewer is also paused.
  if (viewer->Ended()) {
    Scene->DrawGlowText(kAlignCentre, "End of replay", 320, 240, 2.0f);
    Scene->DrawPlainText(kAlignCentre, viewer->KeysLine(), 320, 285, 1.0f, kGrey);
  } else if (viewer->Paused) {
    Scene->DrawPlainText(kAlignCentre, "Paused", 320, 240, 3.0f, kWhite);
    Scene->DrawPlainText(kAlignCentre, viewer->KeysLine(), 320, 285, 1.0f, kGrey);
  }
  if (!viewer->Notice.empty()) Scene->DrawPlainText(kAlignCentre, viewer->Notice, 320, 462, 1.2f, kWhite);
  if (viewer->ConfirmingDelete) RenderDeleteQuestion();
}

const std::string& KAGLSReplays::TimeText(float clock, float length) {
  // The clock is floored and the length ceiled, and both are held at zero or above: clock 83.7 and
  // length 244.2 give 83 and 245.
  const int32_t shown = static_cast<int32_t>(std::floor(std::max(clock, 0.0f)));
  const int32_t total = static_cast<int32_t>(std::ceil(std::max(length, 0.0f)));
  // The -1 start values never match, so the first call always builds the text.
  if (shown == timeShown_ && total == lengthShown_) return timeText_;
  timeShown_ = shown;
  lengthShown_ = total;
  timeText_.clear();
  ka::replay::AppendDuration(timeText_, shown);
  timeText_.append(" / ");
  ka::replay::AppendDuration(timeText_, total);
  return timeText_;
}
