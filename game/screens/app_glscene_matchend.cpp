/*
 * Draws the two screens that end a match over the board: the winner screen, which darkens the
 * board step by step and shows the winner, the score and both names, and the quit question, which
 * darkens it fully at once. Both darken by the same black quad over the 640 x 480 screen.
 */
#include "game/screens/app_glscene_matchend.h"

#include <algorithm>

#include "engine/gl/gl_main.h"
#include "engine/gl2d/gl_2D.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/screens/app_glscene_main.h"

namespace {
// The strongest darkening; the quad's opacity never goes above it.
constexpr float kDarkening = 0.6f;
constexpr float kDarkenTime = 0.5f;  // the winner screen darkens the board over this long
const vec3 kBlack = {0.0f, 0.0f, 0.0f};
}  // namespace

KAGLSMatchEnd::KAGLSMatchEnd(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL Match End"), Scene(scene), game_(game) {}

void KAGLSMatchEnd::DarkenBoard(float alpha) {
  kexgl()->System2D->DrawQuad(2, kBlack, 0, 0, 640, 480, alpha);
}

void KAGLSMatchEnd::RenderWinner() {
  const KAGPlayer* winner = game_.GetPlayer(game_.Winner);
  if (winner == nullptr || game_.Player1 == nullptr || game_.Player2 == nullptr) return;
  // The opacity grows with the state's time and then holds: at StateTime 0.25 it is 0.6 × 0.5 =
  // 0.3, and from 0.5 s on it stays 0.6.
  DarkenBoard(kDarkening * std::min(game_.StateTime / kDarkenTime, 1.0f));
  // Built again each frame in the same buffer.
  title_.assign(winner->Name).append(" wins!");
  Scene->DrawGlowText(kAlignCentre, title_, 320, 190, 3.0f);
  score_.assign(std::to_string(game_.Player1->Score)).append(" : ").append(std::to_string(game_.Player2->Score));
  Scene->DrawGlowText(kAlignCentre, score_, 320, 260, 4.0f);
  Scene->DrawGlowText(kAlignRight, game_.Player1->Name, 290, 320, 1.5f);
  Scene->DrawGlowText(kAlignLeft, game_.Player2->Name, 350, 320, 1.5f);
}

void KAGLSMatchEnd::RenderQuitQuestion() {
  DarkenBoard(kDarkening);
  Scene->DrawGlowText(kAlignCentre, "End the match?", 320, 210, 3.0f);
  Scene->DrawGlowText(kAlignCentre, "Return: yes    Escape: no", 320, 270, 1.5f);
}
