/*
 * Runs the game's front end around a KAGMatch. Each frame RunPass advances StateTime and
 * dispatches on State to the match step, the menus, the online screen, name entry or the winner
 * screen; while a KAGReplayViewer is set, it takes the whole frame instead. Match steps run on
 * tick-rounded time with the match's own random sequence, and input reaches the match only as
 * drives quantized to 1/127, so the local recorder and online sessions can run the same steps
 * again. The match reports back through Present, which turns its events into sounds, rumble, view
 * flashes and particle emitters kept in the Particles list. Ending a match finishes the recording,
 * then offers each human side whose score ranks a name entry before the high-score table.
 */
#include "game/app_game_main.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/input/input_main.h"
#include "engine/services/file_file.h"
#include "engine/services/resource_list.h"
#include "engine/sound/resource_sound.h"
#include "engine/sound/sound_main.h"
#include "engine/input/input_joystick.h"
#include "engine/input/input_keyboard.h"
#include "engine/math/math_random.h"
#include "game/app_entity_ball.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_impact.h"
#include "game/app_entity_paddle.h"
#include "game/app_entity_powerup.h"
#include "game/app_entity_trail.h"
#include "game/app_entity_warp.h"
#include "game/app_game_highscore.h"
#include "game/app_game_options.h"
#include "game/app_game_pads.h"
#include "game/app_game_player.h"
#include "game/app_game_replay_library.h"
#include "game/app_game_replay_viewer.h"
#include "game/app_game_replays_screen.h"
#include "game/app_game_state.h"
#include "game/app_particle_main.h"
#include "platform/platform_audio.h"
#include "platform/platform_clock.h"
#include "platform/platform_files.h"

namespace {
constexpr float kMenuSoundTime = 0.1f;       // a screen plays its opening sound here
constexpr float kMenuInputDelay = 0.2f;      // and takes input from here on
// Longest high-score name in characters, whether typed or taken from the options.
constexpr int32_t kMaxNameLength = 25;
// Longest online address kept, whether typed or read from the remembered file; a longer stored one
// is dropped, not cut.
constexpr size_t kMaxAddressLength = 64;
constexpr size_t kMaxRoomCodeLength = 10;  // a code is shorter; room to see a mistake
// Character codes as KeyPress receives them for Return, Escape and Backspace.
constexpr uint8_t kReturn = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kBackspace = 8;
// Volume written into the music sample's own info once it loops, apart from the channel volume the
// options give.
constexpr int32_t kMusicVolume = 50;
constexpr float kWinnerSoundTime = 0.5f;   // the winner screen's sound, after the goal's
constexpr float kWinnerInputDelay = 1.0f;  // keys held from the last rally do not skip it
constexpr float kWinnerTime = 6.0f;        // then it moves on by itself
// Returned by the settings accessors when no GameSettings service is attached.
const TMatchSettings kDefaultMatch;
const TOptions kDefaultOptions;
const TGameplaySettings kDefaultGameplay;
const TPictureSettings kDefaultPicture;
// How long the notice stays after a pause, help or hint key is pressed in a stepped match.
constexpr float kOnlineOnlyNoticeSeconds = 2.5f;
// Kept as a string: without music the game looks for it every frame, and a name this long would
// otherwise be copied to the heap each time.
const std::string kMusic = "sounds\\hydrotopos";
// A crystal's Shards event creates one emitter for each image, numbered from 1.
constexpr int32_t kShardImages = 5;
}  // namespace

KAGame::KAGame(KEXObject* parent, TGameServices services)
    : KEXObject(parent, "Game"), match_(new KAGMatch(this)), services_(std::move(services)) {
  // The match is given this object as its presentation before anything can step it, so every event
  // goes to Present.
  match_->SetPresentation(this);
  Particles = new KRList(this, false, true, true);
  HighScores = new KAGHighScore(this);
  OptionsScreen = new KAGOptions(*this);
  ReplaysScreen = new KAGReplaysScreen(*this);
}

KAGame::~KAGame() {
  delete Viewer;
  Viewer = nullptr;
  FinishRecording();  // the window closed during a match
  ClearGame();
  delete match_;  // before the emitters: a ball leaving the board lets go of its sparks
  match_ = nullptr;
  // The list owns its items; free it here, before the object base frees the children again.
  delete Particles;
  Particles = nullptr;
  delete HighScores;  // saves the table
  HighScores = nullptr;
  delete OptionsScreen;
  OptionsScreen = nullptr;
  delete ReplaysScreen;
  ReplaysScreen = nullptr;
  // Exists only if ReplayLibrary was ever called; deleting a null pointer does nothing.
  delete replayLibrary_;
  replayLibrary_ = nullptr;
}

void KAGame::Start(bool action) {
  // The table is loaded before any match can end and rank a score against it. With action set, a
  // match starts at once; otherwise the main menu opens.
  HighScores->Load();
  if (action) {
    NewGame();
  } else {
    SetState(kStateMainMenu);
  }
}

void KAGame::SetState(int32_t state) {
  // Help and hints return to the state before them, never to each other.
  const auto isInfoScreen = [](int32_t s) { return s == kStateHelp || s == kStateHints; };
  // Example: going from Play to Help records Play, and going on from Help to Hints keeps Play, so
  // leaving Hints returns to the match, not to Help.
  if (isInfoScreen(state) && !isInfoScreen(State)) PreviousState = State;
  match_->SetState(state);
  // Leaving the online screen stops the search for games on the local network.
  if (state != kStateOnline) LanFinder.Close();
  if (state != kStateMainMenu) return;
  // Only the main menu flashes its fade-in, and only when a view exists.
  if (KAGameView* view = GetView()) view->FlashMenuFadeIn();
}

// ---------------------------------------------------------------------------------------------
// Lists

KAParticle* KAGame::CreateParticle(int32_t kind) {
  KAParticle* particle;
  // Kinds without a class of their own get a plain KAParticle. Each new particle is tagged with
  // its kind and owned by Particles.
  switch (kind) {
    case kParticleBallSparks: particle = new KAPBallSparks(this); break;
    case kParticleCrystalShards: particle = new KAPCrystalShards(this); break;
    case kParticlePowerUpAppears: particle = new KAPPowerUpAppears(this); break;
    case kParticleFlowers: particle = new KAPFlowers(this); break;
    default: particle = new KAParticle(this); break;
  }
  particle->Kind = kind;
  Particles->Add(particle);
  return particle;
}

KAParticle* KAGame::ParticleAt(int32_t index) const {
  return static_cast<KAParticle*>(Particles->GetItem(index));
}

int32_t KAGame::LastParticle() const { return Particles->LastIndex(); }

void KAGame::RemoveParticle(KAParticle* particle) { Particles->Delete(particle); }

// ---------------------------------------------------------------------------------------------
// Frame

// A frame's time is taken in whole ticks, as a replay holds it, so that a replay runs the very same
// steps; what rounding leaves over goes to the next frame, so that the game's time keeps to the timer's.
void KAGame::UpdateFrame() {
  // While a replay plays, the viewer gets the raw frame time and steps the match itself.
  if (Viewer != nullptr) {
    WatchFrame(kex()->Timer->GetFrameTime());
    return;
  }
  // If the timer's time plus the carried remainder is 1.4 ticks and ReplayTicks makes 1 tick of
  // it, 0.4 of a tick carries into the next frame. A remainder beyond one tick either way, as
  // after a long stall, is cut to one tick, so the game does not race to catch up.
  const double wanted = static_cast<double>(kex()->Timer->GetFrameTime()) + frameRemainder_;
  const uint32_t ticks = ReplayTicks(wanted);
  frameRemainder_ = std::clamp(wanted - static_cast<double>(ticks) / kReplayTicksPerSecond, -1.0 / kReplayTicksPerSecond,
                               1.0 / kReplayTicksPerSecond);
  RunPass(ReplayStepSeconds(ticks), match_->StepRandom);
}

void KAGame::RunPass(float seconds, KMRandomSequence& random) {
  frameSeconds_ = seconds;
  passRandom_ = &random;
  // Each pass starts at normal clock speed; a match step sets slow motion again for the next
  // frame.
  kex()->Timer->SetTimeScale(1.0f);
  // A state that a key opened during this frame does not count the frame's time, so its time
  // starts at zero. The flag is cleared by the same read.
  const bool openedByKey = std::exchange(StateOpenedByKey, false);
  // States above kStateServe always advance StateTime; the others do so only while the match is
  // not frozen.
  if (!openedByKey && (State > kStateServe || !Frozen())) StateTime += frameSeconds_;
  // While an online error shows, it takes the whole pass until it is dismissed; only the music is
  // still started.
  if (OnlineErrorFrame()) {
    StartMusic();
    return;
  }
  switch (State) {
    case kStatePlay: PlayFrame(); break;
    case kStateServe: ServeFrame(); break;
    case kStateMainMenu: MainMenuFrame(); break;
    case kStateHelp:
    case kStateHints: InfoScreenFrame(); break;
    case kStateHighScores: HighScoreTableFrame(); break;
    case kStateOnline: OnlineScreenFrame(); break;
    case kStateOptions:
      if (MenuReady()) OptionsScreen->Frame();
      break;
    case kStateReplays: ReplaysScreenFrame(); break;
    case kStateNameEntry: NameEntryFrame(); break;  // typed characters arrive through KeyPress
    case kStateWinner: WinnerFrame(); break;
    default: break;
  }
  StartMusic();
}

void KAGame::NewSteppedGame(uint32_t seed) {
  FinishRecording();
  // The given seed is used in place of a draw from the process-wide sequence, so both machines
  // start the same match.
  match_->StepRandom.Seed = seed;
  NewGame(match_->StepRandom);
  // Set only after NewGame, so the names are set again below. With StepDriven on, HumanName
  // ignores the local options and gives each side its plain "Player N", so both machines show the
  // same names.
  StepDriven = true;
  // Both machines show the same names.
  for (int32_t side : {1, 2}) match_->HumanNames[side - 1] = HumanName(side);
  // Both sides are joined, as a human taking over a computer side would be, and the time scale
  // starts at normal speed.
  Player1->Join();
  Player2->Join();
  StepTimeScale = 1.0f;
}

void KAGame::StepMatch(const KAGStepInput& input) {
  StepInput = input;
  // The step's time follows from the match's own time scale, decided by its previous step.
  RunPass(kStepSeconds * StepTimeScale * kex()->Timer->SpeedFactor, match_->StepRandom);
}

float KAGame::StepDrive(int32_t player) const {
  if (player != 1 && player != 2) return 0.0f;
  // A drive of 127 is full down and -127 full up, since the Up key gives -1; 64 is about half
  // down. Any other player number gets no drive.
  return static_cast<float>(StepInput.Drive[player - 1]) / 127.0f;
}

void KAGame::RunMatchStep() {
  // Slow motion slows the clock from the next frame on; the sounds of this step already follow it.
  kex()->Timer->SetTimeScale(match_->ClockScale());
  // Refreshed on every step, so options changed in a menu take effect from the next step.
  RefreshRules();
  SetSideDrives();
  // Recorded before the step, so the recording holds the drives and the state this step started
  // from.
  RecordLocalStep();
  match_->Step({.Seconds = frameSeconds_, .Random = passRandom_});
  // Runs after the step, so a key that joins a side steers it from the next step on.
  JoinChecks();
  // This is what the next RecordLocalStep expects to find, unless the front end changes the state
  // in between.
  recordedState_ = State;
  recordedStateTime_ = StateTime;
  UpdateParticles();
  // The last goal has ended the match, so the recording is closed with its final state.
  if (State == kStateWinner) FinishRecording();
}

void KAGame::SetSideDrives() {
  // Online, both drives come from the step input. Locally, the keys give -1 or 1, with Down
  // winning when both are held, plus the pad's stick and D-pad; a drive source callback, when set,
  // replaces both.
  for (int32_t player : {1, 2}) {
    float& drive = match_->Drive[player - 1];
    if (StepDriven) {
      drive = StepDrive(player);
      continue;
    }
    const char* group = player == 1 ? "Player1" : "Player2";
    float keys = 0.0f;
    if (KeyboardEnabled(player)) {
      if (ActionDown("Up", group)) keys = -1.0f;
      if (ActionDown("Down", group)) keys = 1.0f;
    }
    const float wanted = driveSource_ != nullptr ? driveSource_(player, driveContext_) : keys + PadSteering(player);
    // In steps of 1/127, as the replay holds it.
    drive = static_cast<float>(ReplayDrive(wanted)) / 127.0f;
  }
}

void KAGame::RecordLocalStep() {
  if (StepDriven || !recorder_.Active()) return;
  KAGReplayStep step;
  step.Ticks = ReplayTicks(frameSeconds_);
  step.Drive[0] = ReplayDrive(match_->Drive[0]);
  step.Drive[1] = ReplayDrive(match_->Drive[1]);
  step.Humans = HumanSides();
  // The front end moved the match's state on outside the steps (help during the serve, say).
  const float expected = recordedStateTime_ + frameSeconds_;
  // StateTime is compared bit for bit with what one step would have made of it. Any difference,
  // even from rounding, is restamped, so a replay sets the exact value rather than working it out
  // again.
  if (State != recordedState_ || std::memcmp(&expected, &StateTime, sizeof expected) != 0) {
    step.Restamped = true;
    step.State = State;
    step.StateTime = StateTime;
  }
  recorder_.AddStep(step);
}

void KAGame::SideNames(std::string* names) const {
  // The player records' names are used while they exist, else the names the match keeps; names
  // must hold two strings.
  names[0] = Player1 != nullptr ? Player1->Name : match_->HumanNames[0];
  names[1] = Player2 != nullptr ? Player2->Name : match_->HumanNames[1];
}

uint8_t KAGame::HumanSides() const {
  const auto human = [](const KAGPlayer* player) { return player != nullptr && player->IsHuman(); };
  // Bit 1 stands for a human first side and bit 2 for a human second side: 3 when both are human,
  // 0 when neither is or both records are gone.
  return static_cast<uint8_t>((human(Player1) ? 1 : 0) | (human(Player2) ? 2 : 0));
}

void KAGame::BeginLocalRecording(uint32_t seed) {
  KAGReplay header;
  header.Kind = KAGReplayKind::Local;
  // The rules, seed and names are enough to run the match again from its start, with the state as
  // it stands right after NewGame.
  header.Rules = match_->Rules;
  header.Seed = seed;
  SideNames(header.Names);
  header.HumanNames[0] = match_->HumanNames[0];
  header.HumanNames[1] = match_->HumanNames[1];
  header.Humans = HumanSides();
  header.StartTime = static_cast<int64_t>(std::time(nullptr));
  recorder_.Begin(header);
  recordedState_ = State;
  recordedStateTime_ = StateTime;
}

void KAGame::BeginOnlineRecording(int32_t step, int32_t localSide) {
  KAGStateBuffer state;
  SaveGameState(*this, state);
  if (recorder_.Active() && recorder_.Replay().Kind == KAGReplayKind::Online) {
    recorder_.PutState(step, state.Data(), state.Size());  // a resumption: the host's state goes on
    return;
  }
  // Any other recording is closed before an online one begins.
  FinishRecording();
  KAGReplay header;
  header.Kind = KAGReplayKind::Online;
  header.LocalSide = localSide;
  header.Rules = match_->Rules;
  header.Seed = match_->StepRandom.Seed;
  SideNames(header.Names);
  header.HumanNames[0] = match_->HumanNames[0];
  header.HumanNames[1] = match_->HumanNames[1];
  header.Humans = HumanSides();
  header.StartTime = static_cast<int64_t>(std::time(nullptr));
  // An online replay starts from this saved state, not from the seed alone.
  header.StartState.assign(state.Data(), state.Data() + state.Size());
  recorder_.Begin(header, step);
}

void KAGame::RecordOnlineStep(int32_t step, const KAGStepInput& input) {
  // Only an online recording takes these; each step is stored under the step number the session
  // gives.
  if (!recorder_.Active() || recorder_.Replay().Kind != KAGReplayKind::Online) return;
  KAGReplayStep record;
  record.Drive[0] = input.Drive[0];
  record.Drive[1] = input.Drive[1];
  record.Humans = HumanSides();
  recorder_.PutStep(step, record);
}

void KAGame::RecordOnlineState(int32_t step, const uint8_t* data, size_t size) {
  if (recorder_.Active() && recorder_.Replay().Kind == KAGReplayKind::Online) recorder_.PutState(step, data, size);
}

std::string KAGame::FinishRecording() {
  // Returns the saved replay's path, or an empty string when no recording was active or the
  // recorder saved nothing.
  if (!recorder_.Active()) return {};
  // The state as the last step left it: a pause is the front end's, not the match's.
  const bool paused = std::exchange(Paused, false);
  KAGStateBuffer state;
  SaveGameState(*this, state);
  Paused = paused;
  const auto score = [](const KAGPlayer* player) { return player != nullptr ? player->Score : 0; };
  std::string names[2];
  SideNames(names);
  // The final state's checksum goes into the replay together with the names and scores.
  const std::string path = recorder_.Finish(names, score(Player1), score(Player2), state.Checksum(), HumanSides());
  if (!path.empty()) {
    lastReplay_ = path;
    KEXConsole::Log("Replay: saved " + path);
  }
  return path;
}

// A computer side is taken over by a human pressing its keys.
void KAGame::JoinChecks() {
  // In an online match the keys never change who plays a side.
  if (StepDriven) return;
  for (int32_t player : {1, 2}) {
    KAGPlayer* record = GetPlayer(player);
    if (!record || !record->IsComputer() || !KeyboardEnabled(player)) continue;
    const char* group = player == 1 ? "Player1" : "Player2";
    if (ActionDown("Up", group) || ActionDown("Down", group)) record->Join();
  }
}

bool KAGame::KeyboardEnabled(int32_t player) const {
  return player == 1 || player == 2 ? Options().Players[player - 1].Keyboard : false;
}

void KAGame::RefreshRules() {
  TMatchRules& rules = match_->Rules;
  // The gameplay settings are copied over the rules' TGameplaySettings base, then the match
  // settings; members that only TMatchRules adds keep their values.
  static_cast<TGameplaySettings&>(rules) = Gameplay();
  rules.Match = MatchSettings();
}

void KAGame::UpdateParticles() {
  if (!ShowsEffects()) return;  // particles are only shown; a rollback does not run them again
  // Emitters whose ball has left the board are let go of before any particle runs.
  ReleaseEmitters(nullptr);
  // The walk goes backwards and skips an index past the end, because an update may remove its own
  // or other particles from the list.
  for (int32_t i = LastParticle(); i >= 0; --i) {
    if (i > LastParticle()) continue;
    ParticleAt(i)->Update();
  }
}

void KAGame::ReleaseEmitters(const KAEntity* gone) {
  // With a ball given, only that ball's emitters are released; with null, the emitters of every
  // ball that is no longer among the entities are released. The walk goes backwards because sparks
  // are deleted as it goes.
  const auto onBoard = [this](const KAEntity* ball) {
    for (int32_t i = 0; i <= LastEntity(); ++i) {
      if (EntityAt(i) == ball) return true;
    }
    return false;
  };
  for (int32_t i = LastParticle(); i >= 0; --i) {
    KAParticle* emitter = ParticleAt(i);
    if (emitter->Ball == nullptr) continue;
    if (gone != nullptr ? emitter->Ball != gone : onBoard(emitter->Ball)) continue;
    // The flowers live on until they have faded; sparks go with their ball.
    if (emitter->Kind == kParticleBallSparks) {
      RemoveParticle(emitter);
    } else {
      emitter->Ball = nullptr;
    }
  }
}

KAParticle* KAGame::EmitterOf(const KAEntity* ball, int32_t kind) const {
  // Returns the first emitter of that kind that follows that ball, or null. A null ball matches an
  // emitter that was already let go of.
  for (int32_t i = 0; i <= LastParticle(); ++i) {
    KAParticle* emitter = ParticleAt(i);
    if (emitter->Ball == ball && emitter->Kind == kind) return emitter;
  }
  return nullptr;
}

void KAGame::Present(const KAGMatchEvent& event) {
  KAGameView* view = View;
  switch (event.Kind) {
    case KAGMatchEventKind::Sound: PlaySound(event.Name); break;
    case KAGMatchEventKind::Rumble: RumblePad(event.Player, event.Strength, event.Seconds); break;
    case KAGMatchEventKind::NewBall:
      if (view) view->FlashNewBall();
      break;
    case KAGMatchEventKind::Goal:
      if (view) view->FlashScore(event.OwnGoal ? 1 : 0);
      // The goal counter service is optional and is called only when set.
      if (services_.CountGoal) services_.CountGoal();
      break;
    case KAGMatchEventKind::BlurStrength:
      if (view) view->SetBlurStrength(event.Strength);
      break;
    case KAGMatchEventKind::BackgroundSpin:
      if (view) view->SetBackgroundSpin(event.Strength);
      break;
    case KAGMatchEventKind::Sparks:
    case KAGMatchEventKind::Flowers: BurstAtBall(event); break;
    case KAGMatchEventKind::BallGone: ReleaseEmitters(event.Source); break;
    case KAGMatchEventKind::Shards:
      for (int32_t image = 1; image <= kShardImages; ++image) {
        static_cast<KAPCrystalShards*>(CreateParticle(kParticleCrystalShards))->Burst(event.Position, image);
      }
      break;
    case KAGMatchEventKind::PowerUpAppears:
      static_cast<KAPPowerUpAppears*>(CreateParticle(kParticlePowerUpAppears))->Burst(event.Position);
      break;
  }
}

void KAGame::BurstAtBall(const KAGMatchEvent& event) {
  if (event.Kind == KAGMatchEventKind::Sparks) {
    // The flowers are over: their emitter lives on until they have faded.
    if (KAParticle* flowers = EmitterOf(event.Source, kParticleFlowers)) flowers->Ball = nullptr;
    // One sparks emitter per ball is reused, and Count bursts go into it.
    auto* sparks = static_cast<KAPBallSparks*>(EmitterOf(event.Source, kParticleBallSparks));
    if (!sparks) {
      sparks = static_cast<KAPBallSparks*>(CreateParticle(kParticleBallSparks));
      sparks->Ball = event.Source;
    }
    for (int32_t i = 0; i < event.Count; ++i) sparks->Burst(event.Position, event.Strength);
    return;
  }
  auto* flowers = static_cast<KAPFlowers*>(EmitterOf(event.Source, kParticleFlowers));
  if (!flowers) {
    flowers = static_cast<KAPFlowers*>(CreateParticle(kParticleFlowers));
    flowers->Ball = event.Source;
    // A new flowers emitter bursts once when it is made and then Count more times, so a Count of 2
    // gives 3 bursts. An existing emitter bursts Count times.
    flowers->Burst(event.Position);
  }
  for (int32_t i = 0; i < event.Count; ++i) flowers->Burst(event.Position);
}

void KAGame::PlayFrame() {
  // While frozen, no step runs, but MatchControls still reads the keys so that a pause can be
  // lifted.
  if (!Frozen()) RunMatchStep();
  MatchControls();
}

void KAGame::ServeFrame() {
  if (!Frozen()) RunMatchStep();
  MatchControls();
}

void KAGame::MatchControls() {
  // Tested every frame, also while paused; not once the last goal has ended the match, and never in an
  // online match, which leaves them to its session.
  if (State == kStateWinner || StepDriven) return;
  WatchSidePads();
  if (ConfirmingQuit) {
    QuitQuestionControls();
    return;
  }
  // The keyboard cannot toggle the pause while a side's pad is missing; then only a pad's Start
  // can resume, through ResumeWithPad.
  if (ActionPressed("Pause", "Menu") && PadMissing == 0) Paused = !Paused;
  PadMatchControls();
  // Unpausing by any route clears the focus-loss mark.
  if (!Paused) FocusPause = false;
  if (MenuActionPressed("Quit")) {
    // An endless match ends at once; a match to a score limit asks first.
    if (MatchSettings().ScoreLimit != ka::match::kNoScoreLimit) {
      ConfirmingQuit = true;
      return;
    }
    // The cursor is left on Quit for when the main menu returns.
    MenuItem = kMenuQuit;
    EndMatch();
  }
  if (MenuActionPressed("Help")) SetState(kStateHelp);
  if (ActionPressed("Hint", "Menu")) SetState(kStateHints);
}

bool KAGame::MatchPaused() const { return Paused && (State == kStatePlay || State == kStateServe); }

void KAGame::PauseForFocusLoss() {
  // A replay waits for the player like a match.
  if (Viewer != nullptr) {
    if (!Viewer->Ended()) Viewer->Paused = true;
    return;
  }
  // An online match cannot stand still on one machine only.
  if ((State != kStatePlay && State != kStateServe) || StepDriven) return;
  const bool humanPlays = (Player1 != nullptr && Player1->IsHuman()) || (Player2 != nullptr && Player2->IsHuman());
  // Only a match with a human side pauses. A match already paused keeps FocusPause as it was, so a
  // pause the player chose is not marked as one caused by lost focus.
  if (!humanPlays || Paused) return;
  Paused = true;
  FocusPause = true;
}

void KAGame::ShowOnlineError(const std::string& text) { OnlineError = text; }

bool KAGame::OnlineErrorFrame() {
  // While an error text is set, it takes the frame; Accept or Quit clears it, and the pass ends
  // either way.
  if (OnlineError.empty()) return false;
  if (MenuActionPressed("Accept") || MenuActionPressed("Quit")) {
    PlaySound("sounds\\menuselect");
    OnlineError.clear();
  }
  return true;
}

void KAGame::WatchOnlineOnlyKeys() {
  if (OnlineOnlyNoticeTime > 0.0f) kex()->Timer->Retreat(OnlineOnlyNoticeTime);
  if (!StepDriven) return;
  // In a stepped match, the pause, help and hint keys only start the notice, for its full time.
  const bool asked = ActionPressed("Pause", "Menu") || MenuActionPressed("Help") || ActionPressed("Hint", "Menu") ||
                     ActionPressedOnAnyPad("Pause");
  if (asked) OnlineOnlyNoticeTime = kOnlineOnlyNoticeSeconds;
}

std::string KAGame::BoundKeyName(std::string_view name, std::string_view group) const {
  // Gives the name of the first key bound to the action, or an empty string when the input or the
  // action is missing or that binding is kNone. Later bindings are ignored.
  const KEXInput* input = Input();
  const int32_t index = input ? input->FindAction(name, group) : -1;
  if (index < 0) return {};
  const int32_t code = input->Actions()[static_cast<size_t>(index)].Bindings[0];
  return code == kx::input::kNone ? std::string() : KIKeyboard::KeyName(code);
}

void KAGame::QuitQuestionControls() {
  if (MenuActionPressed("Accept")) {
    ConfirmingQuit = false;
    MenuItem = kMenuQuit;
    EndMatch();
  } else if (MenuActionPressed("Quit")) {
    ConfirmingQuit = false;
  }
}

void KAGame::WinnerFrame() {
  // Example: the sound plays as StateTime passes 0.5 s; from 1.0 s, Accept, Quit or a pad's Start
  // skips on; at 6.0 s EndMatch runs by itself.
  if (kex()->Timer->CrossedThisFrame(StateTime, kWinnerSoundTime)) PlaySound("sounds\\winner");
  const bool skipped = StateTime >= kWinnerInputDelay && (MenuActionPressed("Accept") || MenuActionPressed("Quit") ||
                                                          ActionPressedOnAnyPad("Pause"));
  if (skipped || StateTime >= kWinnerTime) EndMatch();
}

void KAGame::PadMatchControls() {
  // While a side's pad is missing, only Start counts, and it may resume with that pad. Otherwise
  // Start or A first tries to hand a computer side to the pad, and a Start that took over nothing
  // toggles the pause; an A that took over nothing does nothing.
  for (int32_t slot = 0; slot < ka::kPadSlots; ++slot) {
    const bool start = ActionPressed("Pause", ka::kPadGroups[slot]);
    const bool accept = ActionPressed("Accept", ka::kPadGroups[slot]);
    if (PadMissing != 0) {
      if (start) ResumeWithPad(slot);
    } else if ((start || accept) && TakeOver(slot)) {
      continue;
    } else if (start) {
      Paused = !Paused;
    }
  }
}

bool KAGame::TakeOver(int32_t slot) {
  const auto isComputer = [this](int32_t player) { return GetPlayer(player) && GetPlayer(player)->IsComputer(); };
  // A pad bound to a side can take over only that side. An unbound pad takes side 1 when it is a
  // computer, else side 2. When the chosen side is human or has no player, nothing is bound and
  // the result is false.
  int32_t side = SideOfPad(slot);
  if (side == 0) side = isComputer(1) ? 1 : 2;
  if (!isComputer(side)) return false;
  SidePads[side - 1] = slot;
  GetPlayer(side)->Join();
  return true;
}

void KAGame::ResumeWithPad(int32_t slot) {
  const int32_t side = PadMissing;
  // The missing side takes this pad if the pad is its own or bound to no side; a pad bound to the
  // other side is refused.
  if (SidePad(side) != slot && SideOfPad(slot) != 0) return;  // that pad steers the other side
  SidePads[side - 1] = slot;
  PadMissing = 0;
  Paused = false;
}

void KAGame::WatchSidePads() {
  const KEXInput* input = Input();
  for (int32_t player : {1, 2}) {
    const KIJoystick* pad = input ? input->Joystick(SidePad(player)) : nullptr;
    const bool attached = pad && pad->HasDevice();
    bool& seen = sidePadSeen_[player - 1];
    const KAGPlayer* record = GetPlayer(player);
    // A pad counts as lost only on the frame it goes from attached to gone, and only for a human
    // side; a pad never seen attached pauses nothing.
    if (seen && !attached && record && record->IsHuman()) {
      // A second missing pad waits until the first side is back.
      if (PadMissing != 0) continue;
      PadMissing = player;
      Paused = true;
    }
    // Not reached for a side that had to wait: its seen flag stays set, so its loss is raised once
    // PadMissing is cleared.
    seen = attached;
  }
}

bool KAGame::MenuReady() {
  // Shared by the menu screens: the opening sound plays on the frame StateTime passes 0.1 s, and
  // input counts from 0.2 s.
  if (kex()->Timer->CrossedThisFrame(StateTime, kMenuSoundTime)) PlaySound("sounds\\menuopen");
  return StateTime >= kMenuInputDelay;
}

void KAGame::MainMenuFrame() {
  if (!MenuReady()) return;
  auto cursor = [this](const char* action) {
    return ActionPressedRepeat(action, "Menu") || ActionPressedRepeat(action, "Player1") ||
           ActionPressedRepeat(action, "Player2") || ActionPressedRepeatOnAnyPad(action);
  };
  // The cursor stops at the first and last items instead of wrapping.
  if (cursor("Up") && MenuItem > kMenuStartGame) {
    PlaySound("sounds\\menumove");
    MenuItem -= 1;
  }
  if (cursor("Down") && MenuItem < kMenuQuit) {
    PlaySound("sounds\\menumove");
    MenuItem += 1;
  }
  if (MenuActionPressed("Help")) SetState(kStateHelp);
  if (ActionPressed("Hint", "Menu")) SetState(kStateHints);
  // Quit on the Menu keys leaves the game at once, unlike a pad's B.
  if (ActionPressed("Quit", "Menu")) SetQuit();
  // B has nowhere to go back to here: it moves the cursor to "Quit", which A then chooses.
  if (ActionPressedOnAnyPad("Quit") && MenuItem != kMenuQuit) {
    PlaySound("sounds\\menumove");
    MenuItem = kMenuQuit;
  }
  if (MenuActionPressed("Accept") || ActionPressedOnAnyPad("Pause")) {
    PlaySound("sounds\\menuselect");
    switch (MenuItem) {
      case kMenuStartGame: NewGame(); break;
      case kMenuHighScore: SetState(kStateHighScores); break;
      case kMenuHelp: SetState(kStateHelp); break;
      case kMenuOnline: OpenOnlineScreen(); break;
      case kMenuReplays:
        SetState(kStateReplays);
        ReplaysScreen->Open();
        break;
      case kMenuOptions:
        SetState(kStateOptions);
        OptionsScreen->Open();
        break;
      case kMenuQuit: SetQuit(); break;
      default: break;
    }
  }
}

void KAGame::InfoScreenFrame() {
  if (!MenuReady()) return;
  // Any of these keys returns to the state saved when help or hints opened, such as a paused
  // match.
  const bool leave = MenuActionPressed("Help") || ActionPressed("Hint", "Menu") || MenuActionPressed("Accept") ||
                     MenuActionPressed("Quit") || ActionPressedOnAnyPad("Pause");
  if (!leave) return;
  PlaySound("sounds\\menuselect");
  SetState(PreviousState);
}

void KAGame::HighScoreTableFrame() {
  if (!MenuReady()) return;
  if (MenuActionPressed("Accept") || MenuActionPressed("Quit") || ActionPressedOnAnyPad("Pause")) {
    PlaySound("sounds\\menuselect");
    SetState(kStateMainMenu);
  }
}

void KAGame::ReplaysScreenFrame() {
  if (MenuReady()) ReplaysScreen->Frame();
}

bool KAGame::WatchReplay(const std::string& path, std::string& error) {
  if (Viewer != nullptr) StopWatching();  // its playback gives the settings back before the next lends them
  // The state before is kept, so a failed open can be undone.
  const int32_t before = State;
  auto* viewer = new KAGReplayViewer(*this);
  if (!viewer->Open(path, error)) {
    delete viewer;
    // A start that failed half way leaves no match behind.
    if (State != before) {
      ClearGame();
      StepDriven = false;
      SetState(before);
    }
    kex()->Console->AddLine("Replay: \"" + path + "\" cannot be played: " + error);
    return false;
  }
  // Set only after a successful open; from here on UpdateFrame sends every frame to the viewer.
  Viewer = viewer;
  kex()->Console->AddLine("Replay: watching \"" + path + "\"");
  return true;
}

void KAGame::OpenReplay(const std::string& path) {
  std::string error;
  // On failure the replays screen opens with the error as its message.
  if (WatchReplay(path, error)) return;
  SetState(kStateReplays);
  ReplaysScreen->Open();
  ReplaysScreen->Message = error;
}

void KAGame::WatchFrame(float seconds) {
  frameSeconds_ = seconds;
  Viewer->Frame(seconds);
  // The viewer slows the steps for slow motion itself: the next frame's time is the clock's own.
  kex()->Timer->SetTimeScale(1.0f);
  // Leaving hands the viewer's notice to the replays screen as its message.
  if (Viewer->LeaveRequested) StopWatching(Viewer->Notice);
  StartMusic();
}

void KAGame::StopWatching(std::string message) {
  delete Viewer;
  Viewer = nullptr;
  // Clears what the replay left behind: the match, the effects, the pause and stepped mode, before
  // the replays list opens again.
  ClearGame();
  Paused = false;
  StepDriven = false;
  kex()->Console->AddLine("Replay: back to the list");
  SetState(kStateReplays);
  ReplaysScreen->Open(true);
  ReplaysScreen->Message = std::move(message);
}

void KAGame::ForgetEffects() { Particles->Clear(); }

KAGReplayLibrary& KAGame::ReplayLibrary() {
  // The folder the matches are recorded into, else the player's.
  const std::string& recorded = recorder_.Folder();
  // Built once, on first use; a recorder folder set later does not move it.
  if (replayLibrary_ == nullptr) {
    replayLibrary_ = new KAGReplayLibrary(recorded.empty() ? KAGReplayLibrary::DefaultFolder() : recorded);
  }
  return *replayLibrary_;
}

void KAGame::OpenOnlineScreen() {
  SetState(kStateOnline);
  OnlineItem = kOnlineHost;
  AddressEntry = false;
  RoomCodeEntry = false;
  RoomCode.clear();
  std::ifstream file(KEXFileSystem::NativePath(OnlineAddressFile()));
  // Takes only the first line of the file with the last joined address; a missing file leaves the
  // address empty.
  if (!std::getline(file, OnlineAddress)) OnlineAddress.clear();
  if (OnlineAddress.size() > kMaxAddressLength) OnlineAddress.clear();
  // Without a discovery port, the local network is not searched.
  if (DiscoveryPort == 0) return;
  std::string error;
  if (!LanFinder.Open(DiscoveryPort, DiscoveryTargets, error)) {
    // A failed search is only logged, and the screen still offers its other entries.
    KEXConsole::Log("Online: games on the local network cannot be looked for: " + error);
  }
}

int32_t KAGame::OnlineEntryCount() const {
  // Counts Host, Join and Back, plus two room entries when rooms are offered, plus one entry per
  // game found. Example: with rooms and 3 games there are 8 entries: host, join, create room at 2,
  // join room at 3, games at 4 to 6, and back at 7.
  const int32_t rooms = RoomsOffered() ? 2 : 0;
  return 3 + rooms + static_cast<int32_t>(LanFinder.Games().size());
}

KAOnlineItem KAGame::OnlineEntry(int32_t index) const {
  const int32_t count = OnlineEntryCount();
  if (index <= kOnlineJoin) return index <= kOnlineHost ? kOnlineHost : kOnlineJoin;
  if (index >= count - 1) return kOnlineBack;
  if (RoomsOffered() && index < 4) return index == 2 ? kOnlineCreateRoom : kOnlineJoinRoom;
  return kOnlineLanGame;
}

const KANetLanGame* KAGame::OnlineLanGame(int32_t index) const {
  if (OnlineEntry(index) != kOnlineLanGame) return nullptr;
  // The entries before the games are subtracted to get the game's index in the finder's list; it
  // gives null when that list has become shorter.
  const size_t game = static_cast<size_t>(index - 2 - (RoomsOffered() ? 2 : 0));
  return game < LanFinder.Games().size() ? &LanFinder.Games()[game] : nullptr;
}

void KAGame::FollowLanGames() {
  // The chosen game is remembered by its sender and port before the finder refreshes its list, and
  // is found again at its new position; a cursor on Back stays on Back as it moves.
  const KANetLanGame* chosen = OnlineLanGame(OnlineItem);
  const NetAddress from = chosen ? chosen->From : NetAddress{};
  const uint16_t port = chosen ? chosen->Port : 0;
  const bool onBack = OnlineEntry(OnlineItem) == kOnlineBack;
  // When Service returns false, the cursor is left where it was.
  if (!LanFinder.Service(platform::ClockMilliseconds())) return;
  const int32_t count = OnlineEntryCount();
  if (onBack) OnlineItem = count - 1;
  if (chosen == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    const KANetLanGame* game = OnlineLanGame(i);
    if (game != nullptr && game->From == from && game->Port == port) {
      OnlineItem = i;
      return;
    }
  }
  OnlineItem = std::min(OnlineItem, count - 1);  // the game went: the cursor stands on the next entry
}

void KAGame::OnlineScreenFrame() {
  if (LanFinder.IsOpen()) FollowLanGames();
  if (!MenuReady()) return;
  // The menu's own cursor keys and the pads: the players' letter keys are typed into the address.
  if ((ActionPressedRepeat("Up", "Menu") || ActionPressedRepeatOnAnyPad("Up")) && OnlineItem > kOnlineHost) {
    PlaySound("sounds\\menumove");
    OnlineItem -= 1;
  }
  if ((ActionPressedRepeat("Down", "Menu") || ActionPressedRepeatOnAnyPad("Down")) &&
      OnlineItem < OnlineEntryCount() - 1) {
    PlaySound("sounds\\menumove");
    OnlineItem += 1;
  }
  // Moving off Join or Join Room ends typing into it.
  if (OnlineEntry(OnlineItem) != kOnlineJoin) AddressEntry = false;
  if (OnlineEntry(OnlineItem) != kOnlineJoinRoom) RoomCodeEntry = false;
  if (MenuActionPressed("Quit")) {
    PlaySound("sounds\\menuselect");
    SetState(kStateMainMenu);
    return;
  }
  // A space typed into the code is a stray one, not the Space that chooses.
  const bool spaceTyped = std::exchange(spaceInCode_, false);
  if (!MenuActionPressed("Accept") || spaceTyped) return;
  PlaySound("sounds\\menuselect");
  ChooseOnlineEntry();
}

void KAGame::ChooseOnlineEntry() {
  switch (OnlineEntry(OnlineItem)) {
    case kOnlineHost: OnlineRequest = kOnlineHostRequest; break;
    case kOnlineJoin:
      if (OnlineAddress.empty()) {
        AddressEntry = true;  // nothing to join yet: the address is typed next
        break;
      }
      // The address is saved before the join is asked for, so it is offered again next time.
      RememberOnlineAddress();
      JoinTarget = OnlineAddress;
      OnlineRequest = kOnlineJoinRequest;
      break;
    case kOnlineCreateRoom: OnlineRequest = kOnlineCreateRoomRequest; break;
    case kOnlineJoinRoom:
      if (RoomCode.empty()) {
        RoomCodeEntry = true;
        break;
      }
      OnlineRequest = kOnlineJoinRoomRequest;
      break;
    case kOnlineLanGame:
      if (const KANetLanGame* game = OnlineLanGame(OnlineItem)) {
        JoinTarget = game->Address + ":" + std::to_string(game->Port);
        OnlineRequest = kOnlineJoinRequest;
      }
      break;
    case kOnlineBack: SetState(kStateMainMenu); break;
  }
  // Any request stops the search for games on the local network.
  if (OnlineRequest != kOnlineNoRequest) LanFinder.Close();
}

void KAGame::OnlineKeyPress(uint8_t character) {
  // Characters go to the room code when its entry is selected, otherwise to the address, which
  // also moves the cursor to Join; Backspace works in both.
  const bool onRoomCode = RoomsOffered() && OnlineEntry(OnlineItem) == kOnlineJoinRoom;
  std::string& typed = onRoomCode ? RoomCode : OnlineAddress;
  const auto typing = [this, onRoomCode] {
    if (onRoomCode) {
      RoomCodeEntry = true;
      return;
    }
    OnlineItem = kOnlineJoin;
    AddressEntry = true;
  };
  if (character == kBackspace) {
    if (!typed.empty()) typed.pop_back();
    typing();
    return;
  }
  if (onRoomCode) {
    // A code is letters and digits; its case and a stray space do not matter.
    if (character == ' ') spaceInCode_ = true;
    // Example: 'a' is stored as 'A'; '-' and any character beyond the tenth are dropped.
    if (character > 127 || !std::isalnum(character) || RoomCode.size() >= kMaxRoomCodeLength) return;
    RoomCode.push_back(static_cast<char>(std::toupper(character)));
    typing();
    return;
  }
  // Names, addresses and ":port"; Space and Return choose, Escape leaves.
  const bool allowed = std::isalnum(character) || character == '.' || character == '-' || character == ':' ||
                       character == '_' || character == '[' || character == ']';
  if (!allowed || character > 127 || OnlineAddress.size() >= kMaxAddressLength) return;
  OnlineAddress.push_back(static_cast<char>(character));
  typing();
}

std::string KAGame::OnlineAddressFile() const { return kex()->FileSystem->UserDataPath("data\\online", "txt"); }

void KAGame::RememberOnlineAddress() const {
  // Written beside and then moved over the old file, so that a failed write never loses it.
  const std::string path = KEXFileSystem::NativePath(OnlineAddressFile());
  const std::string fresh = path + ".new";
  std::FILE* file = platform::OpenFile(fresh, "wb");  // "\n" on every system
  if (file == nullptr) return;
  // The write counts only when fprintf wrote something and FlushToDisk succeeded. On any failure
  // the old file stays, and a failed rename is not reported.
  const bool written = std::fprintf(file, "%s\n", OnlineAddress.c_str()) > 0 && platform::FlushToDisk(file);
  if (std::fclose(file) != 0 || !written) return;
  std::string error;
  platform::PutInPlace(fresh, path, error);
}

void KAGame::NameEntryFrame() {
  if (!MenuReady()) return;
  // MovePicker runs first, so when the cursor moves and A is pressed in the same frame, the new
  // cell is picked.
  MovePicker();
  // A picks the cell, B deletes like Backspace, Start is done like Return.
  if (ActionPressedOnAnyPad("Accept")) {
    PickCell();
  } else if (ActionPressedOnAnyPad("Quit")) {
    KeyPress(kBackspace);
  } else if (ActionPressedOnAnyPad("Pause")) {
    KeyPress(kReturn);
  }
}

void KAGame::MovePicker() {
  int32_t column = PickerCell % kPickerColumns, row = PickerCell / kPickerColumns;
  // Rows and columns wrap around, so every cell is a few presses away.
  if (ActionPressedRepeatOnAnyPad("Left")) column = (column + kPickerColumns - 1) % kPickerColumns;
  if (ActionPressedRepeatOnAnyPad("Right")) column = (column + 1) % kPickerColumns;
  if (ActionPressedRepeatOnAnyPad("Up")) row = (row + kPickerRows - 1) % kPickerRows;
  if (ActionPressedRepeatOnAnyPad("Down")) row = (row + 1) % kPickerRows;
  const int32_t cell = row * kPickerColumns + column;
  if (cell == PickerCell) return;
  PlaySound("sounds\\menumove");
  PickerCell = cell;
}

void KAGame::PickCell() {
  // Two cells stand for Return and Backspace; every other cell types its character from
  // kPickerCharacters.
  if (PickerCell == kPickerDone) {
    KeyPress(kReturn);
  } else if (PickerCell == kPickerDelete) {
    KeyPress(kBackspace);
  } else {
    KeyPress(static_cast<uint8_t>(kPickerCharacters[PickerCell]));
  }
}

void KAGame::SetQuit() const {
  if (services_.RequestQuit) services_.RequestQuit();
}

// ---------------------------------------------------------------------------------------------
// Match

void KAGame::ClearGame() {
  match_->Clear();  // the match first: a ball takes its spark emitter from the other list
  Particles->Clear();
}

void KAGame::NewGame() {
  // The match draws from a sequence of its own, seeded from the process-wide one, which moves on so
  // that the next match differs.
  const uint32_t seed = KMRandom::Simulation().Seed;
  KMRandom::Simulation().Int0(2);
  match_->StepRandom.Seed = seed;
  NewGame(match_->StepRandom);
  // Recording begins after NewGame, whose first step is to finish any recording.
  BeginLocalRecording(seed);
}

void KAGame::NewGame(KMRandomSequence& random) {
  FinishRecording();
  ClearGame();
  LocalSide = 0;
  OnlineOnlyNoticeTime = 0.0f;
  RefreshRules();
  // Names are set before Begin, so the match starts with them.
  for (int32_t side : {1, 2}) match_->HumanNames[side - 1] = HumanName(side);
  FocusPause = false;
  ConfirmingQuit = false;
  match_->Begin(random);
  // Options number pads from 1; 0 or a number beyond the slots leaves the side without a pad (-1).
  const auto boundPad = [](int32_t joypad) { return joypad >= 1 && joypad <= ka::kPadSlots ? joypad - 1 : -1; };
  SidePads[0] = boundPad(Options().Players[0].Joypad);
  SidePads[1] = boundPad(Options().Players[1].Joypad);
  // No pad has been seen yet, so a pad missing from the start pauses nothing.
  sidePadSeen_[0] = sidePadSeen_[1] = false;
  PadMissing = 0;
  kex()->Console->AddLine("Game: New match: " + ka::match::Describe(MatchSettings()));
}

void KAGame::Win(int32_t player) {
  ConfirmingQuit = false;
  match_->Win(player);
}

bool KAGame::TakeQualifyingHuman(KAGPlayer*& player, int32_t& score) {
  // A computer or missing side is left as it is. A human side's score is taken and its record
  // deleted whether or not the score ranks; the result is true only when it ranks.
  if (!player || !player->IsHuman()) return false;
  score = player->Score;
  const int32_t rank = HighScores->RankOf(score);
  // The record goes before its name is entered, so the next EndMatch moves on to the other side.
  delete player;
  player = nullptr;
  return rank != -1;
}

void KAGame::EndMatch() {
  // Runs when the match ends and again after each name entry. Example: with both humans ranking,
  // the first run opens side 1's entry; Return there calls this again, which opens side 2's; the
  // run after that finds no players and, since the state is name entry, opens the table. A human
  // whose score does not rank is dropped without an entry.
  FinishRecording();
  int32_t score = 0;
  if (TakeQualifyingHuman(Player1, score)) {
    BeginNameEntry(1, score);
    return;
  }
  if (TakeQualifyingHuman(Player2, score)) {
    BeginNameEntry(2, score);
    return;
  }
  SetState(State == kStateNameEntry ? kStateHighScores : kStateMainMenu);
}

void KAGame::BeginNameEntry(int32_t player, int32_t score) {
  // Starts from the player's own name in the options, cut to 25 characters, with the picker on its
  // first cell.
  EntryName = OwnName(player).substr(0, kMaxNameLength);
  EntryLength = static_cast<int32_t>(EntryName.size());
  EntryPlayer = player;
  EntryScore = score;
  PickerCell = 0;
  SetState(kStateNameEntry);
}

void KAGame::KeyPress(uint8_t character) {
  const int32_t before = State;
  TypeKey(character);
  // The new state's first pass then does not count its frame time.
  if (State != before) StateOpenedByKey = true;
}

void KAGame::TypeKey(uint8_t character) {
  if (State == kStateOnline) {
    OnlineKeyPress(character);
    return;
  }
  if (State == kStateOptions) {
    OptionsScreen->KeyPress(character);
    return;
  }
  if (State != kStateNameEntry) return;
  switch (character) {
    case kReturn:
      // An empty name is stored as a fixed default.
      if (EntryLength == 0) EntryName = "brak";
      HighScores->Insert(EntryName, EntryScore);
      HighScores->Save();  // at once: a kill or a lost window must not take the name with it
      // EndMatch then offers the other side its entry or opens the table.
      EndMatch();
      break;
    case kEscape:
      SetState(kStateMainMenu);  // drops this entry and any still pending one
      break;
    case kBackspace:
      if (EntryLength > 0) {
        EntryName.erase(EntryLength - 1, 1);
        EntryLength -= 1;
      }
      break;
    default:
      // Other characters are appended up to 25; EntryLength keeps pace with EntryName's size.
      if (EntryLength < kMaxNameLength) {
        EntryLength += 1;
        EntryName.push_back(static_cast<char>(character));
      }
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Services

const TMatchSettings& KAGame::MatchSettings() const {
  // Without a settings service, the built-in defaults are returned; the other accessors below do
  // the same.
  return GameSettings != nullptr ? GameSettings->MatchSettings() : kDefaultMatch;
}

const TGameplaySettings& KAGame::Gameplay() const {
  return GameSettings != nullptr ? GameSettings->Gameplay() : kDefaultGameplay;
}

const TPictureSettings& KAGame::Picture() const {
  return GameSettings != nullptr ? GameSettings->Picture() : kDefaultPicture;
}

const TOptions& KAGame::Options() const {
  return GameSettings != nullptr ? GameSettings->Options() : kDefaultOptions;
}

void KAGame::ChangeOptions(const TOptions& options) {
  if (GameSettings != nullptr) GameSettings->ChangeOptions(options);
}

std::string KAGame::HumanName(int32_t player) const {
  // In a stepped match every side is "Player N"; locally it is the player's own name, else "Player
  // N".
  const std::string own = StepDriven ? std::string() : OwnName(player);
  return own.empty() ? "Player " + std::to_string(player) : own;
}

std::string KAGame::OwnName(int32_t player) const {
  if (player != 1 && player != 2) return {};
  const std::string& name = Options().Players[player - 1].Name;
  // The shipped settings name the players as the game does; that is no name of their own.
  if (name == "Player " + std::to_string(player)) return {};
  // An empty name, or one of only spaces, counts as none.
  return name.find_first_not_of(' ') == std::string::npos ? std::string() : name;
}

int32_t KAGame::NewlyPressedKey() const {
  const KEXInput* input = Input();
  return input && input->Keyboard() ? input->Keyboard()->NewlyPressedKey() : -1;
}

KRTexture* KAGame::BoardTexture(std::string_view name) { return View ? View->BoardTexture(name) : nullptr; }

GLStencilBuffer* KAGame::BoardStencil() { return View ? View->BoardStencil() : nullptr; }

KEXInput* KAGame::Input() const { return services_.Input; }

void KAGame::PlaySound(std::string_view name) const {
  // Silent whenever ShowsEffects is false, like particles and rumble.
  if (ShowsEffects() && services_.Sound) services_.Sound->Play(name);
}

bool KAGame::ActionDown(std::string_view name, std::string_view group) const {
  const KEXInput* input = Input();
  return input && input->IsDown(name, group);
}

bool KAGame::ActionPressed(std::string_view name, std::string_view group) const {
  const KEXInput* input = Input();
  return input && input->WasPressed(name, group);
}

bool KAGame::ActionPressedRepeat(std::string_view name, std::string_view group) const {
  const KEXInput* input = Input();
  return input && input->IsPressedRepeat(name, group);
}

bool KAGame::ActionPressedOnAnyPad(std::string_view name) const {
  for (const char* group : ka::kPadGroups) {
    if (ActionPressed(name, group)) return true;
  }
  return false;
}

bool KAGame::ActionPressedRepeatOnAnyPad(std::string_view name) const {
  for (const char* group : ka::kPadGroups) {
    if (ActionPressedRepeat(name, group)) return true;
  }
  return false;
}

bool KAGame::MenuActionPressed(std::string_view name) const {
  // Takes the Menu key group or any pad, but not the players' key groups.
  return ActionPressed(name, "Menu") || ActionPressedOnAnyPad(name);
}

bool KAGame::VSyncAvailable() const {
  const KEXGL* gl = kexgl();
  // Without a GL object, vsync is reported as available.
  return gl == nullptr || gl->DisplayControl.VSyncAvailable();
}

bool KAGame::PadConnected() const {
  const KEXInput* input = Input();
  return input && input->PadConnected();
}

int32_t KAGame::SidePad(int32_t player) const {
  return player == 1 || player == 2 ? SidePads[player - 1] : -1;
}

int32_t KAGame::SideOfPad(int32_t slot) const {
  // Gives 0 for a negative slot or for a slot bound to neither side.
  if (slot < 0) return 0;
  if (SidePads[0] == slot) return 1;
  if (SidePads[1] == slot) return 2;
  return 0;
}

float KAGame::PadSteering(int32_t player) const {
  const KEXInput* input = Input();
  const KIJoystick* pad = input ? input->Joystick(SidePad(player)) : nullptr;
  // Gives 0 when the side has no pad object; otherwise the stick and the D-pad are added together.
  return pad ? pad->AxisY() + pad->DPadY() : 0.0f;
}

void KAGame::RumblePad(int32_t player, float strength, float seconds) const {
  if (!ShowsEffects()) return;
  const KAGPlayer* record = GetPlayer(player);
  // Only a human side's pad rumbles, and only with the Rumble option on.
  if (!record || !record->IsHuman() || !Options().Rumble) return;
  const KEXInput* input = Input();
  if (KIJoystick* pad = input ? input->Joystick(SidePad(player)) : nullptr) pad->Rumble(strength, seconds);
}

void KAGame::StartMusic() {
  // Called on every pass; once Music holds the sample's handle it returns at once, so the music
  // starts just once. Without a sound service or a loaded sample it tries again next pass.
  if (Music != 0) return;
  KEXSound* sound = services_.Sound;
  if (!sound) return;
  KRSound* sample = sound->FindSound(kMusic);
  if (!sample || sample->Handle == 0) return;  // no music to play; try again next frame
  Music = sample->Handle;
  // The channel plays at the options' music volume; the sample's own looping and volume are set
  // after it.
  MusicChannel = sound->PlaySample(sample, Options().MusicVolume, 1.0f);
  // Looping and the volume are set once the first playback runs.
  platform::audio::TSampleInfo info;
  if (platform::audio::SampleGetInfo(Music, info)) {
    info.Flags |= platform::audio::kSampleLoop;
    info.Volume = kMusicVolume;
    platform::audio::SampleSetInfo(Music, info);
  }
}
