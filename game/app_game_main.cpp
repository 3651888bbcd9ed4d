#include "game/app_game_main.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/app_constant.h"
#include "app/app_ini.h"
#include "app/app_main.h"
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
#include "game/app_game_player.h"
#include "game/app_particle_main.h"
#include "platform/platform_audio.h"
#include "platform/platform_files.h"

namespace {
constexpr float kServeWait = 2.0f;           // seconds from a goal or a new game to the serve
constexpr float kPowerUpInterval = 13.0f;    // seconds between power-up attempts
constexpr int32_t kMaxPowerUps = 3;          // never more on the board at once
constexpr float kMenuSoundTime = 0.1f;       // a screen plays its opening sound here
constexpr float kMenuInputDelay = 0.2f;      // and takes input from here on
constexpr int32_t kMaxNameLength = 25;
constexpr size_t kMaxAddressLength = 64;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kBackspace = 8;
constexpr int32_t kMusicVolume = 50;
constexpr float kWinnerSoundTime = 0.5f;   // the winner screen's sound, after the goal's
constexpr float kWinnerInputDelay = 1.0f;  // keys held from the last rally do not skip it
constexpr float kWinnerTime = 6.0f;        // then it moves on by itself
const TMatchSettings kDefaultMatch;
const TOptions kDefaultOptions;
constexpr float kGoalRumble = 0.8f;          // strength 0 ... 1
constexpr float kGoalRumbleSeconds = 0.4f;
constexpr float kOnlineOnlyNoticeSeconds = 2.5f;
// Kept as a string: without music the game looks for it every frame, and a name this long would
// otherwise be copied to the heap each time.
const std::string kMusic = "sounds\\hydrotopos";

struct TRing {
  float Opacity, Size;
};
constexpr TRing kServeRings[] = {{0.8f, 10.0f}, {0.6f, 20.0f}, {0.4f, 30.0f}, {0.2f, 40.0f}};
}  // namespace

KAGame::KAGame(KEXObject* parent) : KEXObject(parent, "Game") {
  Entities = new KRList(this, false, true, true);
  Particles = new KRList(this, false, true, true);
  HighScores = new KAGHighScore(this);
  OptionsScreen = new KAGOptions(*this);
}

KAGame::~KAGame() {
  ClearGame();
  // The lists own their items; free them here, before the object base frees the children again.
  delete Entities;
  Entities = nullptr;
  delete Particles;
  Particles = nullptr;
  delete HighScores;  // saves the table
  HighScores = nullptr;
  delete OptionsScreen;
  OptionsScreen = nullptr;
}

void KAGame::Start(bool action) {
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
  if (isInfoScreen(state) && !isInfoScreen(State)) PreviousState = State;
  State = state;
  StateTime = 0.0f;
  if (state != kStateMainMenu) return;
  if (KAGameView* view = GetView()) view->FlashMenuFadeIn();
}

KAGPlayer* KAGame::GetPlayer(int32_t number) const {
  if (number == 1) return Player1;
  if (number == 2) return Player2;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lists

KAEntity* KAGame::CreateEntity(int32_t kind) {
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

KAEntity* KAGame::EntityAt(int32_t index) const { return static_cast<KAEntity*>(Entities->GetItem(index)); }

int32_t KAGame::LastEntity() const { return Entities->LastIndex(); }

void KAGame::RemoveEntity(KAEntity* entity) { Entities->Delete(entity); }

KAParticle* KAGame::CreateParticle(int32_t kind) {
  KAParticle* particle;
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

void KAGame::UpdateFrame() {
  kex()->Timer->SetTimeScale(1.0f);
  const bool openedByKey = std::exchange(StateOpenedByKey, false);
  if (!openedByKey && (State > kStateServe || !Frozen())) kex()->Timer->Advance(StateTime);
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
    case kStateNameEntry: NameEntryFrame(); break;  // typed characters arrive through KeyPress
    case kStateWinner: WinnerFrame(); break;
    default: break;
  }
  StartMusic();
}

void KAGame::NewSteppedGame(uint32_t seed) {
  KMRandom::SetSimulationSeed(seed);
  NewGame();
  StepDriven = true;
  Player1->Join();
  Player2->Join();
  StepTimeScale = 1.0f;
  StepSeed = KMRandom::Seed();
}

void KAGame::StepMatch(const KAGStepInput& input) {
  StepInput = input;
  KEXTimer* timer = kex()->Timer;
  KMRandom::SetSimulationSeed(StepSeed);
  timer->SetTimeScale(StepTimeScale);
  timer->SetFrameTime(kStepSeconds * StepTimeScale * timer->SpeedFactor);
  UpdateFrame();
  StepTimeScale = timer->TimeScale;
  StepSeed = KMRandom::Seed();
}

float KAGame::StepDrive(int32_t player) const {
  if (player != 1 && player != 2) return 0.0f;
  return static_cast<float>(StepInput.Drive[player - 1]) / 127.0f;
}

void KAGame::RunBoard() {
  if (SlowMotionActive()) kex()->Timer->SetTimeScale(0.5f);  // takes effect from the next frame
  SchedulePowerUp();
  RunEffectTimers();
  UpdateEntities();
  UpdateParticles();
}

void KAGame::SchedulePowerUp() {
  kex()->Timer->Advance(PowerUpTime);
  if (PowerUpTime <= kPowerUpInterval) return;
  PowerUpTime = 0.0f;
  int32_t onBoard = 0;
  for (int32_t i = 0; i <= LastEntity(); ++i) {
    if (EntityAt(i)->Kind == kEntityPowerUp) ++onBoard;
  }
  if (onBoard < kMaxPowerUps) CreateEntity(kEntityPowerUp);
}

void KAGame::RunEffectTimers() {
  // Timers keep falling below 0; an effect is active while its time is above 0.
  const KEXTimer* timer = kex()->Timer;
  timer->Retreat(MosaicTime);
  timer->Retreat(FlowerTime);
  timer->Retreat(SlowMotionTime);
  timer->Retreat(ConcaveTime);
}

void KAGame::UpdateEntities() {
  // From the last index down; entries removed meanwhile are skipped, new ones wait a frame.
  for (int32_t i = LastEntity(); i >= 0; --i) {
    if (i > LastEntity()) continue;
    EntityAt(i)->Update();
  }
}

void KAGame::UpdateParticles() {
  if (!ShowsEffects()) return;  // particles are only shown; a rollback does not run them again
  for (int32_t i = LastParticle(); i >= 0; --i) {
    if (i > LastParticle()) continue;
    ParticleAt(i)->Update();
  }
}

void KAGame::PlayFrame() {
  if (!Frozen()) RunBoard();
  MatchControls();
}

void KAGame::ServeFrame() {
  if (!Frozen()) {
    RunBoard();
    if (StateTime >= kServeWait) ServeBall();
  }
  MatchControls();
}

void KAGame::ServeBall() {
  SetState(kStatePlay);
  auto* ball = static_cast<KAEBall*>(CreateEntity(kEntityBall));
  ball->SetAngle(ServeAngle);
  ball->SetSpeed(Settings().BallStartSpeed);
  if (KAGameView* view = GetView()) view->FlashNewBall();
  for (const TRing& ring : kServeRings) {
    static_cast<KAEWarp*>(CreateEntity(kEntityWarp))->SetRing(ring.Opacity, ring.Size);
  }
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
  if (ActionPressed("Pause", "Menu") && PadMissing == 0) Paused = !Paused;
  PadMatchControls();
  if (!Paused) FocusPause = false;
  if (MenuActionPressed("Quit")) {
    // An endless match ends at once; a match to a score limit asks first.
    if (Match().ScoreLimit != ka::match::kNoScoreLimit) {
      ConfirmingQuit = true;
      return;
    }
    MenuItem = kMenuQuit;
    EndMatch();
  }
  if (MenuActionPressed("Help")) SetState(kStateHelp);
  if (ActionPressed("Hint", "Menu")) SetState(kStateHints);
}

bool KAGame::MatchPaused() const { return Paused && (State == kStatePlay || State == kStateServe); }

void KAGame::PauseForFocusLoss() {
  // An online match cannot stand still on one machine only.
  if ((State != kStatePlay && State != kStateServe) || StepDriven) return;
  const bool humanPlays = (Player1 != nullptr && Player1->IsHuman()) || (Player2 != nullptr && Player2->IsHuman());
  if (!humanPlays || Paused) return;
  Paused = true;
  FocusPause = true;
}

void KAGame::ShowOnlineError(const std::string& text) { OnlineError = text; }

bool KAGame::OnlineErrorFrame() {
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
  const bool asked = ActionPressed("Pause", "Menu") || MenuActionPressed("Help") || ActionPressed("Hint", "Menu") ||
                     ActionPressedOnAnyPad("Pause");
  if (asked) OnlineOnlyNoticeTime = kOnlineOnlyNoticeSeconds;
}

std::string KAGame::BoundKeyName(std::string_view name, std::string_view group) const {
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
  if (kex()->Timer->CrossedThisFrame(StateTime, kWinnerSoundTime)) PlaySound("sounds\\winner");
  const bool skipped = StateTime >= kWinnerInputDelay && (MenuActionPressed("Accept") || MenuActionPressed("Quit") ||
                                                          ActionPressedOnAnyPad("Pause"));
  if (skipped || StateTime >= kWinnerTime) EndMatch();
}

void KAGame::PadMatchControls() {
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
  int32_t side = SideOfPad(slot);
  if (side == 0) side = isComputer(1) ? 1 : 2;
  if (!isComputer(side)) return false;
  SidePads[side - 1] = slot;
  GetPlayer(side)->Join();
  return true;
}

void KAGame::ResumeWithPad(int32_t slot) {
  const int32_t side = PadMissing;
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
    if (seen && !attached && record && record->IsHuman()) {
      // A second missing pad waits until the first side is back.
      if (PadMissing != 0) continue;
      PadMissing = player;
      Paused = true;
    }
    seen = attached;
  }
}

bool KAGame::MenuReady() {
  if (kex()->Timer->CrossedThisFrame(StateTime, kMenuSoundTime)) PlaySound("sounds\\menuopen");
  return StateTime >= kMenuInputDelay;
}

void KAGame::MainMenuFrame() {
  if (!MenuReady()) return;
  auto cursor = [this](const char* action) {
    return ActionPressedRepeat(action, "Menu") || ActionPressedRepeat(action, "Player1") ||
           ActionPressedRepeat(action, "Player2") || ActionPressedRepeatOnAnyPad(action);
  };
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

void KAGame::OpenOnlineScreen() {
  SetState(kStateOnline);
  OnlineItem = kOnlineHost;
  AddressEntry = false;
  std::ifstream file(KEXFileSystem::NativePath(OnlineAddressFile()));
  if (!std::getline(file, OnlineAddress)) OnlineAddress.clear();
  if (OnlineAddress.size() > kMaxAddressLength) OnlineAddress.clear();
}

void KAGame::OnlineScreenFrame() {
  if (!MenuReady()) return;
  // The menu's own cursor keys and the pads: the players' letter keys are typed into the address.
  if ((ActionPressedRepeat("Up", "Menu") || ActionPressedRepeatOnAnyPad("Up")) && OnlineItem > kOnlineHost) {
    PlaySound("sounds\\menumove");
    OnlineItem -= 1;
  }
  if ((ActionPressedRepeat("Down", "Menu") || ActionPressedRepeatOnAnyPad("Down")) && OnlineItem < kOnlineBack) {
    PlaySound("sounds\\menumove");
    OnlineItem += 1;
  }
  if (OnlineItem != kOnlineJoin) AddressEntry = false;
  if (MenuActionPressed("Quit")) {
    PlaySound("sounds\\menuselect");
    SetState(kStateMainMenu);
    return;
  }
  if (!MenuActionPressed("Accept")) return;
  PlaySound("sounds\\menuselect");
  switch (OnlineItem) {
    case kOnlineHost: OnlineRequest = kOnlineHostRequest; break;
    case kOnlineJoin:
      if (OnlineAddress.empty()) {
        AddressEntry = true;  // nothing to join yet: the address is typed next
        break;
      }
      RememberOnlineAddress();
      OnlineRequest = kOnlineJoinRequest;
      break;
    default: SetState(kStateMainMenu); break;
  }
}

void KAGame::OnlineKeyPress(uint8_t character) {
  if (character == kBackspace) {
    if (!OnlineAddress.empty()) OnlineAddress.pop_back();
    OnlineItem = kOnlineJoin;
    AddressEntry = true;
    return;
  }
  // Names, addresses and ":port"; Space and Return choose, Escape leaves.
  const bool allowed = std::isalnum(character) || character == '.' || character == '-' || character == ':' ||
                       character == '_' || character == '[' || character == ']';
  if (!allowed || character > 127 || OnlineAddress.size() >= kMaxAddressLength) return;
  OnlineAddress.push_back(static_cast<char>(character));
  OnlineItem = kOnlineJoin;
  AddressEntry = true;
}

std::string KAGame::OnlineAddressFile() const { return kex()->FileSystem->UserDataPath("data\\online", "txt"); }

void KAGame::RememberOnlineAddress() const {
  // Written beside and then moved over the old file, so that a failed write never loses it.
  const std::string path = KEXFileSystem::NativePath(OnlineAddressFile());
  const std::string fresh = path + ".new";
  std::FILE* file = platform::OpenFile(fresh, "wb");  // "\n" on every system
  if (file == nullptr) return;
  const bool written = std::fprintf(file, "%s\n", OnlineAddress.c_str()) > 0 && platform::FlushToDisk(file);
  if (std::fclose(file) != 0 || !written) return;
  std::string error;
  platform::PutInPlace(fresh, path, error);
}

void KAGame::NameEntryFrame() {
  if (!MenuReady()) return;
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
  if (PickerCell == kPickerDone) {
    KeyPress(kReturn);
  } else if (PickerCell == kPickerDelete) {
    KeyPress(kBackspace);
  } else {
    KeyPress(static_cast<uint8_t>(kPickerCharacters[PickerCell]));
  }
}

void KAGame::SetQuit() const {
  if (KEXApp* application = app()) application->Quit = true;
}

// ---------------------------------------------------------------------------------------------
// Match

void KAGame::ClearGame() {
  Entities->Clear();  // entities first: a ball removes its spark emitter from the other list
  Particles->Clear();
  delete Player1;
  Player1 = nullptr;
  delete Player2;
  Player2 = nullptr;
}

void KAGame::NewRound() {
  Entities->Clear();
  Particles->Clear();
  static_cast<KAEPaddle*>(CreateEntity(kEntityPaddle))->SetPlayer(1);
  static_cast<KAEPaddle*>(CreateEntity(kEntityPaddle))->SetPlayer(2);
  SetState(kStateServe);
  ServeAngle = 270.0f;
  MosaicTime = 0.0f;
  FlowerTime = 0.0f;
  SlowMotionTime = 0.0f;
  WallCrystals = 0;
  ConcaveTime = 0.0f;
  Paused = false;
  FocusPause = false;
  ConfirmingQuit = false;
  Winner = 0;
}

void KAGame::NewGame() {
  ClearGame();
  LocalSide = 0;
  OnlineOnlyNoticeTime = 0.0f;
  Player1 = new KAGPlayer(this, kControlComputer, "CPU 1", 1);
  Player2 = new KAGPlayer(this, kControlComputer, "CPU 2", 2);
  const auto boundPad = [](int32_t joypad) { return joypad >= 1 && joypad <= ka::kPadSlots ? joypad - 1 : -1; };
  SidePads[0] = boundPad(Settings().Player1.Joypad);
  SidePads[1] = boundPad(Settings().Player2.Joypad);
  sidePadSeen_[0] = sidePadSeen_[1] = false;
  PadMissing = 0;
  NewRound();
  PowerUpTime = 0.0f;
  kex()->Console->AddLine("Game: New match: " + ka::match::Describe(Match()));
}

void KAGame::ScoreGoal(int32_t scorer, bool ownGoal) {
  KAGPlayer* player = GetPlayer(scorer);
  if (player) player->AddPoint();
  SetState(kStateServe);
  for (int32_t player : {1, 2}) RumblePad(player, kGoalRumble, kGoalRumbleSeconds);
  if (KAGameView* view = GetView()) view->FlashScore(ownGoal ? 1 : 0);
  KEXApp* application = app();
  if (application && ShowsEffects()) application->Counter += 1;  // a re-simulated goal was counted once
  ServeAngle = scorer == 1 ? 90.0f : 270.0f;  // towards the side that conceded
  // An online match has no score limit: it lasts until a player leaves, as the two machines cannot
  // both show a winner screen that a rollback might take back.
  const int32_t limit = Match().ScoreLimit;
  if (player && !StepDriven && limit != ka::match::kNoScoreLimit && player->Score >= limit) Win(scorer);
}

void KAGame::Win(int32_t player) {
  Winner = player;
  ConfirmingQuit = false;
  SetState(kStateWinner);
  const KAGPlayer* winner = GetPlayer(player);
  if (winner && Player1 && Player2) {
    kex()->Console->AddLine("Game: Match won by " + winner->Name + ", " + std::to_string(Player1->Score) + ":" +
                            std::to_string(Player2->Score));
  }
}

bool KAGame::TakeQualifyingHuman(KAGPlayer*& player, int32_t& score) {
  if (!player || !player->IsHuman()) return false;
  score = player->Score;
  const int32_t rank = HighScores->RankOf(score);
  // The record goes before its name is entered, so the next EndMatch moves on to the other side.
  delete player;
  player = nullptr;
  return rank != -1;
}

void KAGame::EndMatch() {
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
  if (State != before) StateOpenedByKey = true;
}

void KAGame::TypeKey(uint8_t character) {
  if (State == kStateOnline) {
    OnlineKeyPress(character);
    return;
  }
  if (State != kStateNameEntry) return;
  switch (character) {
    case kReturn:
      if (EntryLength == 0) EntryName = "brak";
      HighScores->Insert(EntryName, EntryScore);
      HighScores->Save();  // at once: a kill or a lost window must not take the name with it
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
      if (EntryLength < kMaxNameLength) {
        EntryLength += 1;
        EntryName.push_back(static_cast<char>(character));
      }
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Services

const KAIni& KAGame::Settings() const { return *app()->Ini; }

const TMatchSettings& KAGame::Match() const {
  return GameSettings != nullptr ? GameSettings->MatchSettings() : kDefaultMatch;
}

const TOptions& KAGame::Options() const {
  return GameSettings != nullptr ? GameSettings->Options() : kDefaultOptions;
}

void KAGame::ChangeOptions(const TOptions& options) {
  if (GameSettings != nullptr) GameSettings->ChangeOptions(options);
}

std::string KAGame::HumanName(int32_t player) const {
  const std::string own = StepDriven ? std::string() : OwnName(player);
  return own.empty() ? "Player " + std::to_string(player) : own;
}

std::string KAGame::OwnName(int32_t player) const {
  if (player != 1 && player != 2) return {};
  const std::string& name = Options().Players[player - 1].Name;
  // The shipped settings name the players as the game does; that is no name of their own.
  if (name == "Player " + std::to_string(player)) return {};
  return name.find_first_not_of(' ') == std::string::npos ? std::string() : name;
}

int32_t KAGame::NewlyPressedKey() const {
  const KEXInput* input = Input();
  return input && input->Keyboard() ? input->Keyboard()->NewlyPressedKey() : -1;
}

float KAGame::FrameTime() const { return kex()->Timer->GetFrameTime(); }

KRTexture* KAGame::BoardTexture(std::string_view name) const { return View ? View->BoardTexture(name) : nullptr; }

KEXInput* KAGame::Input() const {
  const KEXApp* application = app();
  return application ? application->Input : nullptr;
}

void KAGame::PlaySound(std::string_view name) const {
  if (!ShowsEffects()) return;
  const KEXApp* application = app();
  if (application && application->Sound) application->Sound->Play(name);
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
  return ActionPressed(name, "Menu") || ActionPressedOnAnyPad(name);
}

bool KAGame::VSyncAvailable() const {
  const KEXGL* gl = kexgl();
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
  if (slot < 0) return 0;
  if (SidePads[0] == slot) return 1;
  if (SidePads[1] == slot) return 2;
  return 0;
}

float KAGame::PadSteering(int32_t player) const {
  const KEXInput* input = Input();
  const KIJoystick* pad = input ? input->Joystick(SidePad(player)) : nullptr;
  return pad ? pad->AxisY() + pad->DPadY() : 0.0f;
}

void KAGame::RumblePad(int32_t player, float strength, float seconds) const {
  if (!ShowsEffects()) return;
  const KAGPlayer* record = GetPlayer(player);
  if (!record || !record->IsHuman() || !Settings().Rumble) return;
  const KEXInput* input = Input();
  if (KIJoystick* pad = input ? input->Joystick(SidePad(player)) : nullptr) pad->Rumble(strength, seconds);
}

void KAGame::StartMusic() {
  if (Music != 0) return;
  const KEXApp* application = app();
  KEXSound* sound = application ? application->Sound : nullptr;
  if (!sound) return;
  KRSound* sample = sound->FindSound(kMusic);
  if (!sample || sample->Handle == 0) return;  // no music to play; try again next frame
  Music = sample->Handle;
  MusicChannel = sound->PlaySample(sample, Options().MusicVolume, 1.0f);
  // Looping and the volume are set once the first playback runs.
  platform::audio::TSampleInfo info;
  if (platform::audio::SampleGetInfo(Music, info)) {
    info.Flags |= platform::audio::kSampleLoop;
    info.Volume = kMusicVolume;
    platform::audio::SampleSetInfo(Music, info);
  }
}
