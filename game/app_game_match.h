#pragma once
// The match: the entities on the board, the two sides and their score, the rules, the power-up
// schedule and effect timers, and the step that moves it all on. A step is a simulation: it is
// handed its time and its random sequence, draws nothing, and tells its presentation what the
// players should see or hear through events.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"
#include "engine/math/math_random.h"
#include "game/app_game_settings.h"

class GLStencilBuffer;
class KAEntity;
class KAGPlayer;
class KRList;
class KRTexture;

// Game states, read by the presentation to choose its screen. A match moves between the serve,
// play and the winner screen; the front end owns the rest.
enum KAGameState : int32_t {
  kStateNone = -1,
  kStatePlay = 0,
  kStateServe = 1,
  kStateMainMenu = 2,
  kStateHelp = 3,
  kStateHighScores = 4,
  kStateNameEntry = 5,
  kStateHints = 6,
  kStateWinner = 7,  // a score limit was reached: who won, the final score
  kStateOnline = 8,  // the "Play Online" screen: host, or join an address
  kStateOptions = 9,  // the options screen: controls, sound, display, game
  kStateReplays = 10,  // the list of replays; one being watched shows the match's own states
};

// Player control types.
inline constexpr int32_t kControlHuman = 0;
inline constexpr int32_t kControlComputer = 2;

// One step of a match played on handed-in inputs (online play): each side's paddle drive, from
// -127 (full speed up) to 127 (full speed down). Both machines simulate the same steps on the same
// inputs, so the drive is a small integer rather than a float read from a device.
struct KAGStepInput {
  int8_t Drive[2] = {0, 0};
};

// Seconds of one step of such a match (before slow motion halves it).
inline constexpr float kStepSeconds = 0.01f;

// The rules a match plays by, as plain values: how the ball and the paddles move, and the match settings.
struct TMatchRules : TGameplaySettings {
  TMatchSettings Match;
};

// What one step runs on: its length in seconds (slow motion already applied) and the sequence it
// draws from. Both are decided outside the simulation.
struct KAGStepContext {
  float Seconds = 0.0f;
  KMRandomSequence* Random = nullptr;
};

// Something a step wants the players to see or hear. Events of steps that are simulated again (a
// rollback) are not delivered: they were shown once.
enum class KAGMatchEventKind : uint8_t {
  Sound,           // Name
  Rumble,          // Player's pad: Strength for Seconds
  NewBall,         // a ball was served
  Goal,            // Player scored; OwnGoal
  BlurStrength,    // Strength 0 ... 1 of the motion blur
  BackgroundSpin,  // Strength: the ball's spin
  Sparks,          // Count bursts of the Source ball's sparks at Position, turning at Strength
  Flowers,         // Count bursts of the Source ball's flowers at Position
  BallGone,        // the Source ball left the board
  Shards,          // a crystal shattered at Position
  PowerUpAppears,  // at Position
};

struct KAGMatchEvent {
  KAGMatchEventKind Kind = KAGMatchEventKind::Sound;
  std::string_view Name = {};
  int32_t Player = 0;
  int32_t Count = 0;
  bool OwnGoal = false;
  float Strength = 0.0f;
  float Seconds = 0.0f;
  vec2 Position = {};
  const KAEntity* Source = nullptr;
};

// Whoever shows the match: it lends the board's textures and takes the events.
class KAGMatchPresentation {
 public:
  virtual ~KAGMatchPresentation() = default;
  // The board's texture of that resource name ("textures\objects\ball"), or none.
  virtual KRTexture* BoardTexture(std::string_view name) = 0;
  // The stencil buffer the board's entities draw with (a trail lights each pixel once), or none.
  virtual GLStencilBuffer* BoardStencil() = 0;
  virtual void Present(const KAGMatchEvent& event) = 0;
};

class KAGMatch : public KEXObject {
 public:
  explicit KAGMatch(KEXObject* parent);
  ~KAGMatch() override;

  // A new match: two computer sides at the serve of a fresh board.
  void Begin(KMRandomSequence& random);
  // Takes the board, the effects and the sides away.
  void Clear();
  // The board as at a new match or after a goal: two paddles, the serve, no effects.
  void NewRound();
  // One step of play or serve: the board runs for the context's time and a served ball comes in.
  void Step(const KAGStepContext& context);
  // Hands in the time and sequence of the step to come, as Step does, for an entity updated on its
  // own outside a step (tests and tools).
  void SetStepContext(const KAGStepContext& context);

  KAEntity* CreateEntity(int32_t kind);
  KAEntity* EntityAt(int32_t index) const;
  int32_t LastEntity() const;
  void RemoveEntity(KAEntity* entity);
  KAGPlayer* GetPlayer(int32_t number) const;

  void ScoreGoal(int32_t scorer, bool ownGoal);
  // The match to a score limit is won.
  void Win(int32_t player);
  void SetState(int32_t state);

  bool MosaicActive() const { return MosaicTime > 0.0f; }
  bool FlowerActive() const { return FlowerTime > 0.0f; }
  bool SlowMotionActive() const { return SlowMotionTime > 0.0f; }
  bool ConcaveActive() const { return ConcaveTime > 0.0f; }
  // The scale the clock runs at while the board runs as it is now: half speed in slow motion.
  float ClockScale() const;

  // The time of the step under way (of the last one between steps).
  float FrameTime() const { return seconds_; }
  // The sequence the step under way draws from (the last one handed in between steps).
  KMRandomSequence& Random() const { return *random_; }
  // The drive of a human side's paddle in this step, -1 ... 1.
  float SideDrive(int32_t player) const;
  // The name a human side plays under.
  const std::string& HumanName(int32_t player) const;

  void SetPresentation(KAGMatchPresentation* presentation) { presentation_ = presentation; }
  KRTexture* BoardTexture(std::string_view name) const;
  GLStencilBuffer* BoardStencil() const;
  // Hands the event to the presentation, unless the step is simulated again.
  void Emit(const KAGMatchEvent& event) const;
  void PlaySound(std::string_view name) const;
  bool ShowsEffects() const { return !Resimulating; }

  KAGPlayer* Player1 = nullptr;
  KAGPlayer* Player2 = nullptr;
  int32_t State = kStateNone;
  float StateTime = 0.0f;
  float ServeAngle = 270.0f;
  float PowerUpTime = 0.0f;
  bool Paused = false;
  // The player number that won the match, 0 while nobody has.
  int32_t Winner = 0;
  float MosaicTime = 0.0f;
  float FlowerTime = 0.0f;
  float SlowMotionTime = 0.0f;
  int32_t WallCrystals = 0;
  float ConcaveTime = 0.0f;
  KRList* Entities = nullptr;
  TMatchRules Rules;
  // Online play: the sides' paddles follow step inputs and the match has no score limit.
  bool StepDriven = false;
  // Each human side's drive for the step, -1 ... 1, set by whoever steers the sides.
  float Drive[2] = {0.0f, 0.0f};
  // The names human sides play under, set by the front end.
  std::string HumanNames[2] = {"Player 1", "Player 2"};
  // The time scale the match asks of the clock for its next step: 0.5 in slow motion. Saved with the
  // match, so that a stepped match derives its next step's time from it.
  float TimeScale = 1.0f;
  // A stepped match's own random sequence, saved with it.
  KMRandomSequence StepRandom;
  bool Resimulating = false;

 private:
  void RunBoard();
  void SchedulePowerUp();
  void RunEffectTimers();
  void UpdateEntities();
  void ServeBall();

  KAGMatchPresentation* presentation_ = nullptr;
  KMRandomSequence* random_ = &StepRandom;
  float seconds_ = 0.0f;
};
