/*
 * Runs one match as a simulation. Begin sets up two computer sides on a fresh board. Each Step
 * takes its seconds and random sequence from the context, runs the power-up schedule, the effect
 * timers and the entities' updates, then serves a ball once the serve has waited long enough.
 * Entities are created by kind into the Entities list and reach the match back through its
 * accessors and Emit. Goals come in through ScoreGoal, which returns the match to the serve and
 * can end it through Win. Output to the players goes as events to the presentation, and none goes
 * while Resimulating.
 */
#include "game/app_game_match.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/resource_list.h"
#include "game/app_entity_ball.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_impact.h"
#include "game/app_entity_paddle.h"
#include "game/app_entity_powerup.h"
#include "game/app_entity_trail.h"
#include "game/app_entity_warp.h"
#include "game/app_game_player.h"

namespace {
// Step serves once StateTime reaches this while the state is the serve; SetState restarts
// StateTime at 0 on each change of state.
constexpr float kServeWait = 2.0f;         // seconds from a goal or a new game to the serve
// PowerUpTime must pass this, not just reach it, before an attempt is made, and whatever runs past
// it is dropped.
constexpr float kPowerUpInterval = 13.0f;  // seconds between power-up attempts
// SchedulePowerUp counts the power-up entities before each attempt and gives the attempt up at
// this count.
constexpr int32_t kMaxPowerUps = 3;        // never more on the board at once
constexpr float kSlowMotionScale = 0.5f;
constexpr float kGoalRumble = 0.8f;  // strength 0 ... 1
constexpr float kGoalRumbleSeconds = 0.4f;

// One warp ring of a serve: ServeBall creates one warp entity per entry, each ring larger and
// fainter than the one before.
struct TRing {
  float Opacity, Size;
};
constexpr TRing kServeRings[] = {{0.8f, 10.0f}, {0.6f, 20.0f}, {0.4f, 30.0f}, {0.2f, 40.0f}};
}  // namespace

KAGMatch::KAGMatch(KEXObject* parent) : KEXObject(parent, "Match") {
  // The list is made once and lives as long as the match; Clear and NewRound only empty it.
  Entities = new KRList(this, false, true, true);
}

KAGMatch::~KAGMatch() {
  Clear();
  // The list owns its items; free it here, before the object base frees the children again.
  delete Entities;
  Entities = nullptr;
}

// The sequence is kept by address, so it must outlive its use until a step context hands in
// another.
void KAGMatch::Begin(KMRandomSequence& random) {
  Clear();
  random_ = &random;
  Player1 = new KAGPlayer(this, kControlComputer, "CPU 1", 1);
  Player2 = new KAGPlayer(this, kControlComputer, "CPU 2", 2);
  NewRound();
  // Only a new match restarts the power-up clock; NewRound leaves it, so the schedule runs on
  // across goals.
  PowerUpTime = 0.0f;
}

void KAGMatch::Clear() {
  Entities->Clear();
  // Deleting a null pointer does nothing, so Clear can run before Begin or twice.
  delete Player1;
  Player1 = nullptr;
  delete Player2;
  Player2 = nullptr;
}

void KAGMatch::NewRound() {
  // Every entity goes, balls, power-ups and effects included, and only the two paddles come back.
  Entities->Clear();
  static_cast<KAEPaddle*>(CreateEntity(kEntityPaddle))->SetPlayer(1);
  static_cast<KAEPaddle*>(CreateEntity(kEntityPaddle))->SetPlayer(2);
  // SetState also zeroes StateTime, which starts the serve wait.
  SetState(kStateServe);
  // The same angle ScoreGoal picks after a goal by any scorer but player 1.
  ServeAngle = 270.0f;
  MosaicTime = 0.0f;
  FlowerTime = 0.0f;
  SlowMotionTime = 0.0f;
  WallCrystals = 0;
  ConcaveTime = 0.0f;
  Paused = false;
  Winner = 0;
}

void KAGMatch::SetState(int32_t state) {
  State = state;
  StateTime = 0.0f;
}

KAGPlayer* KAGMatch::GetPlayer(int32_t number) const {
  if (number == 1) return Player1;
  if (number == 2) return Player2;
  return nullptr;
}

// An unknown kind still gets a plain KAEntity, so the result is never null; Kind is set after the
// constructor has run.
KAEntity* KAGMatch::CreateEntity(int32_t kind) {
  KAEntity* entity;
  switch (kind) {
    case kEntityPaddle: entity = new KAEPaddle(this); break;
    case kEntityBall: entity = new KAEBall(this); break;
    case kEntityImpact: entity = new KAEImpact(this); break;
    case kEntityTrail: entity = new KAETrail(this); break;
    case kEntityWarp: entity = new KAEWarp(this); break;
    case kEntityCrystal: entity = new KAECrystal(this); break;
    case kEntityPowerUp: entity = new KAEPowerUp(this); break;
    default: entity = new KAEntity(this); break;
  }
  entity->Kind = kind;
  Entities->Add(entity);
  return entity;
}

// Callers in this file keep the index within 0 ... LastEntity().
KAEntity* KAGMatch::EntityAt(int32_t index) const { return static_cast<KAEntity*>(Entities->GetItem(index)); }

int32_t KAGMatch::LastEntity() const { return Entities->LastIndex(); }

void KAGMatch::RemoveEntity(KAEntity* entity) { Entities->Delete(entity); }

// ---------------------------------------------------------------------------------------------
// Step

void KAGMatch::SetStepContext(const KAGStepContext& context) {
  // Both are kept for the entities to read through FrameTime and Random until the next context
  // replaces them.
  seconds_ = context.Seconds;
  random_ = context.Random;
}

void KAGMatch::Step(const KAGStepContext& context) {
  SetStepContext(context);
  // Read before the board runs, so only a match already at the serve when the step began can serve
  // in it.
  const bool serving = State == kStateServe;
  RunBoard();
  if (serving && StateTime >= kServeWait) ServeBall();
}

float KAGMatch::ClockScale() const { return SlowMotionActive() ? kSlowMotionScale : 1.0f; }

void KAGMatch::RunBoard() {
  // Taken before the timers fall: with SlowMotionTime at 0.005 the scale is 0.5, even though this
  // step's fall leaves the timer below 0.
  TimeScale = ClockScale();  // the time of the next step
  SchedulePowerUp();
  RunEffectTimers();
  UpdateEntities();
}

void KAGMatch::SchedulePowerUp() {
  PowerUpTime += seconds_;
  if (PowerUpTime <= kPowerUpInterval) return;
  // Reset before the count, so an attempt given up at the maximum waits a full interval again.
  PowerUpTime = 0.0f;
  int32_t onBoard = 0;
  for (int32_t i = 0; i <= LastEntity(); ++i) {
    if (EntityAt(i)->Kind == kEntityPowerUp) ++onBoard;
  }
  if (onBoard < kMaxPowerUps) CreateEntity(kEntityPowerUp);
}

void KAGMatch::RunEffectTimers() {
  // Timers keep falling below 0; an effect is active while its time is above 0.
  MosaicTime -= seconds_;
  FlowerTime -= seconds_;
  SlowMotionTime -= seconds_;
  ConcaveTime -= seconds_;
}

void KAGMatch::UpdateEntities() {
  // From the last index down; entries removed meanwhile are skipped, new ones wait a frame.
  for (int32_t i = LastEntity(); i >= 0; --i) {
    // An update that removed entities can leave i past the new end of the list.
    if (i > LastEntity()) continue;
    EntityAt(i)->Update();
  }
}

void KAGMatch::ServeBall() {
  SetState(kStatePlay);
  auto* ball = static_cast<KAEBall*>(CreateEntity(kEntityBall));
  ball->SetAngle(ServeAngle);
  ball->SetSpeed(Rules.BallStartSpeed);
  Emit({.Kind = KAGMatchEventKind::NewBall});
  // Four rings at once: from size 10 at opacity 0.8 out to size 40 at opacity 0.2.
  for (const TRing& ring : kServeRings) {
    static_cast<KAEWarp*>(CreateEntity(kEntityWarp))->SetRing(ring.Opacity, ring.Size);
  }
}

void KAGMatch::ScoreGoal(int32_t scorer, bool ownGoal) {
  // A scorer other than 1 or 2 gets no point and cannot win, but the goal still returns the match
  // to the serve and is announced.
  KAGPlayer* player = GetPlayer(scorer);
  if (player) player->AddPoint();
  SetState(kStateServe);
  for (int32_t side : {1, 2}) {
    Emit({.Kind = KAGMatchEventKind::Rumble, .Player = side, .Strength = kGoalRumble, .Seconds = kGoalRumbleSeconds});
  }
  Emit({.Kind = KAGMatchEventKind::Goal, .Player = scorer, .OwnGoal = ownGoal});
  ServeAngle = scorer == 1 ? 90.0f : 270.0f;  // towards the side that conceded
  // An online match has no score limit: it lasts until a player leaves, as the two machines cannot
  // both show a winner screen that a rollback might take back.
  const int32_t limit = Rules.Match.ScoreLimit;
  // Every condition must hold: a known scorer, a match that is not step driven, a set limit, and a
  // score at or past it.
  if (player && !StepDriven && limit != ka::match::kNoScoreLimit && player->Score >= limit) Win(scorer);
}

void KAGMatch::Win(int32_t player) {
  Winner = player;
  SetState(kStateWinner);
  const KAGPlayer* winner = GetPlayer(player);
  // The console line needs both sides for its score; Winner and the state are set in any case.
  if (winner && Player1 && Player2) {
    kex()->Console->AddLine("Game: Match won by " + winner->Name + ", " + std::to_string(Player1->Score) + ":" +
                            std::to_string(Player2->Score));
  }
}

// ---------------------------------------------------------------------------------------------
// What the step hands on

float KAGMatch::SideDrive(int32_t player) const { return player == 1 || player == 2 ? Drive[player - 1] : 0.0f; }

// Any number other than 2, 0 included, gets the first side's name.
const std::string& KAGMatch::HumanName(int32_t player) const { return HumanNames[player == 2 ? 1 : 0]; }

KRTexture* KAGMatch::BoardTexture(std::string_view name) const {
  // Without a presentation, entities get no textures.
  return presentation_ ? presentation_->BoardTexture(name) : nullptr;
}

GLStencilBuffer* KAGMatch::BoardStencil() const { return presentation_ ? presentation_->BoardStencil() : nullptr; }

void KAGMatch::Emit(const KAGMatchEvent& event) const {
  // Nothing is shown while a rolled-back step runs again, so its sounds and effects are not
  // repeated.
  if (presentation_ && !Resimulating) presentation_->Present(event);
}

// The event holds only a view of the name, so the name must stay alive through the presentation's
// Present call.
void KAGMatch::PlaySound(std::string_view name) const { Emit({.Kind = KAGMatchEventKind::Sound, .Name = name}); }
