#pragma once
// The game object: the state machine, match rules, power-up schedule and effect timers,
// and the owner of the players, the high-score table and the entity and emitter lists.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/kex_object.h"
#include "game/app_game_settings.h"
#include "game/app_net_discovery.h"

class KAEntity;
class KAGHighScore;
class KAGOptions;
class KAGPlayer;
class KAIni;
class KAParticle;
class KEXInput;
class KRList;
class KRTexture;

// Game states, read by the presentation to choose its screen.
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
};

// Main-menu entries.
enum KAMenuItem : int32_t {
  kMenuStartGame = 0,
  kMenuHighScore = 1,
  kMenuHelp = 2,
  kMenuOnline = 3,
  kMenuOptions = 4,
  kMenuQuit = 5
};

// Entries of the online screen, and what the player chose there (the application starts it). The
// screen lists host, join, the rooms of the meeting server when one is set, the games found on the
// local network, and back; with neither of the middle ones, the entries stand at these numbers.
enum KAOnlineItem : int32_t {
  kOnlineHost = 0,
  kOnlineJoin = 1,
  kOnlineBack = 2,
  kOnlineCreateRoom = 3,
  kOnlineJoinRoom = 4,
  kOnlineLanGame = 5,
};
enum KAOnlineRequest : int32_t {
  kOnlineNoRequest = 0,
  kOnlineHostRequest = 1,
  kOnlineJoinRequest = 2,  // JoinTarget: the typed address or a game found on the local network
  kOnlineCreateRoomRequest = 3,
  kOnlineJoinRoomRequest = 4,  // RoomCode
};

// The name entry's letter picker, moved with a pad's D-pad or left stick: 13 columns of 3 rows
// holding the letters, the digits and a space, then a cell that deletes and one that is done.
inline constexpr int32_t kPickerColumns = 13;
inline constexpr int32_t kPickerRows = 3;
inline constexpr char kPickerCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
inline constexpr int32_t kPickerDelete = 37;
inline constexpr int32_t kPickerDone = 38;

// Player control types.
inline constexpr int32_t kControlHuman = 0;
inline constexpr int32_t kControlComputer = 2;

// What the game asks of its presentation: the board's textures, the flashes, the motion-blur
// strength and the background spin. The game scene registers itself with SetView; without a
// view (headless runs) the game plays on unseen.
class KAGameView {
 public:
  virtual ~KAGameView() = default;
  // The board's texture of that resource name ("textures\objects\ball"), or none.
  virtual KRTexture* BoardTexture(std::string_view name) = 0;
  virtual void FlashNewBall() = 0;
  virtual void FlashScore(int32_t ownGoal) = 0;
  virtual void FlashMenuFadeIn() = 0;
  virtual void SetBlurStrength(float strength) = 0;
  virtual void SetBackgroundSpin(float spin) = 0;
};

// One step of a match played on handed-in inputs (online play): each side's paddle drive, from
// -127 (full speed up) to 127 (full speed down). Both machines simulate the same steps on the same
// inputs, so the drive is a small integer rather than a float read from a device.
struct KAGStepInput {
  int8_t Drive[2] = {0, 0};
};

// Seconds of one step of such a match (before slow motion halves it).
inline constexpr float kStepSeconds = 0.01f;

class KAGame : public KEXObject {
 public:
  explicit KAGame(KEXObject* parent);
  ~KAGame() override;

  void Start(bool action);
  void UpdateFrame();
  // A new match of fixed steps from a seed, both sides human and steered by step inputs.
  void NewSteppedGame(uint32_t seed);
  // One fixed step of kStepSeconds (scaled by the match's time scale) on the given inputs.
  void StepMatch(const KAGStepInput& input);
  // The drive of a side's paddle in the current step, -1 ... 1.
  float StepDrive(int32_t player) const;
  // False while a rollback re-simulates steps already shown: no sounds, particles or flashes then.
  bool ShowsEffects() const { return !Resimulating; }
  void KeyPress(uint8_t character);
  // A match is on screen and stands still.
  bool MatchPaused() const;
  // The window lost the focus: a match with a human pauses (resumed by P); one of computers plays on.
  void PauseForFocusLoss();
  // The online screen's entries, in order, and the found game an entry stands for.
  int32_t OnlineEntryCount() const;
  KAOnlineItem OnlineEntry(int32_t index) const;
  const KANetLanGame* OnlineLanGame(int32_t index) const;
  // A meeting server is set: the online screen offers rooms.
  bool RoomsOffered() const { return !Options().Server.empty(); }
  // An online session could not start or went away before its match: shown until the player
  // acknowledges it (Return, Escape, a pad's A or B), over whatever screen is shown.
  void ShowOnlineError(const std::string& text);
  // During an online match, which leaves pause and help out: a press of their keys or pad buttons
  // is answered by a short notice instead of nothing.
  void WatchOnlineOnlyKeys();
  bool OnlineOnlyNoticeShown() const { return OnlineOnlyNoticeTime > 0.0f; }
  // The name of the key first bound to an action ("P" for the pause), empty without one.
  std::string BoundKeyName(std::string_view name, std::string_view group) const;

  void SetState(int32_t state);
  int32_t GetState() const { return State; }
  float GetStateTime() const { return StateTime; }
  KAGPlayer* GetPlayer(int32_t number) const;

  KAEntity* CreateEntity(int32_t kind);
  KAEntity* EntityAt(int32_t index) const;
  int32_t LastEntity() const;
  void RemoveEntity(KAEntity* entity);
  KAParticle* CreateParticle(int32_t kind);
  KAParticle* ParticleAt(int32_t index) const;
  int32_t LastParticle() const;
  void RemoveParticle(KAParticle* particle);

  void ScoreGoal(int32_t scorer, bool ownGoal);
  // The match to a score limit is won: the winner screen, then the name entry and the table.
  void Win(int32_t player);
  void NewGame();
  void EndMatch();
  void BeginNameEntry(int32_t player, int32_t score);
  void StartMusic();

  bool MosaicActive() const { return MosaicTime > 0.0f; }
  bool FlowerActive() const { return FlowerTime > 0.0f; }
  bool SlowMotionActive() const { return SlowMotionTime > 0.0f; }
  bool ConcaveActive() const { return ConcaveTime > 0.0f; }

  // Play and serve stand still: paused, or asking whether to end the match.
  bool Frozen() const { return Paused || ConfirmingQuit; }

  // The match settings of whoever holds the settings; the defaults without one.
  void SetSettings(KAGameSettings* settings) { GameSettings = settings; }
  const TMatchSettings& Match() const;
  // How the ball and the paddles move, from whoever holds the settings; the defaults without one.
  const TGameplaySettings& Gameplay() const;
  // The picture's gamma and tint colour, from whoever holds the settings; the defaults without one.
  const TPictureSettings& Picture() const;
  // The options of whoever holds the settings (the defaults without one), and a change of them.
  const TOptions& Options() const;
  void ChangeOptions(const TOptions& options);
  // The name a human side plays under: the player's Name from the settings, else "Player <number>";
  // always the latter online, where both machines must show the same.
  std::string HumanName(int32_t player) const;
  // The name the name entry starts with: the player's own Name, when it is not the game's own text.
  std::string OwnName(int32_t player) const;
  // A key that went down since the previous frame, or -1.
  int32_t NewlyPressedKey() const;

  // Services of the application layer, each safe when the device is missing.
  const KAIni& Settings() const;
  float FrameTime() const;
  void PlaySound(std::string_view name) const;
  bool ActionDown(std::string_view name, std::string_view group) const;
  bool ActionPressed(std::string_view name, std::string_view group) const;
  bool ActionPressedRepeat(std::string_view name, std::string_view group) const;
  bool ActionPressedOnAnyPad(std::string_view name) const;
  bool ActionPressedRepeatOnAnyPad(std::string_view name) const;
  // Newly pressed in the "Menu" group or on any pad.
  bool MenuActionPressed(std::string_view name) const;
  // Whether the display driver offers vertical sync (true without a display).
  bool VSyncAvailable() const;
  // True while a pad with a game-controller mapping is connected.
  bool PadConnected() const;
  // The pad slot that steers a side (-1: none), and the side a slot steers (0: none).
  int32_t SidePad(int32_t player) const;
  int32_t SideOfPad(int32_t slot) const;
  // The vertical drive of a side's pad: its y axis (the left stick of a pad) plus its D-pad.
  float PadSteering(int32_t player) const;
  // A short rumble of a side's pad, when the settings allow it and the pad can.
  void RumblePad(int32_t player, float strength, float seconds) const;

  void SetView(KAGameView* view) { View = view; }
  // The presentation, or none while effects are not shown.
  KAGameView* GetView() const { return Resimulating ? nullptr : View; }
  KRTexture* BoardTexture(std::string_view name) const;

  KAGPlayer* Player1 = nullptr;
  KAGPlayer* Player2 = nullptr;
  int32_t State = kStateNone;
  float StateTime = 0.0f;
  // A typed key (the name entry's Return, say) opened the state before this pass's update: its clock
  // starts with the next pass, so that a slow pass's time does not let the same press act on it too.
  bool StateOpenedByKey = false;
  float ServeAngle = 270.0f;
  float PowerUpTime = 0.0f;
  bool Paused = false;
  // The match was paused because the window lost the focus (not by the player's own key).
  bool FocusPause = false;
  // Escape was pressed in a match to a score limit: Accept ends the match, Escape plays on.
  bool ConfirmingQuit = false;
  // The player number that won the match, 0 while nobody has.
  int32_t Winner = 0;
  int32_t MenuItem = kMenuStartGame;
  int32_t PreviousState = kStateNone;
  std::string EntryName;
  int32_t EntryLength = 0;
  int32_t EntryPlayer = 0;
  int32_t EntryScore = 0;
  int32_t PickerCell = 0;
  // Pad slots steering players 1 and 2: the settings' "Joypad" numbers at each new game, or a pad
  // that took a side over. -1 for none.
  int32_t SidePads[2] = {-1, -1};
  // The player whose pad was unplugged during the match (0: none); the match stays paused until
  // Start is pressed on a pad that can steer that side.
  int32_t PadMissing = 0;
  float MosaicTime = 0.0f;
  float FlowerTime = 0.0f;
  float SlowMotionTime = 0.0f;
  int32_t WallCrystals = 0;
  float ConcaveTime = 0.0f;
  KRList* Entities = nullptr;
  KRList* Particles = nullptr;
  KAGHighScore* HighScores = nullptr;
  KAGOptions* OptionsScreen = nullptr;
  uint32_t Music = 0;
  uint32_t MusicChannel = 0;  // the music's playback
  // Online play: the paddles of human sides follow StepInput, and the match controls (pause, help,
  // quit) are left to the online session, which keeps both machines in the same state.
  bool StepDriven = false;
  KAGStepInput StepInput;
  // The time scale and the random sequence are process-wide; a stepped match carries its own and
  // lends them to the frame timer and the generator for each step, so that two matches can run in
  // one process (tests) without mixing.
  float StepTimeScale = 1.0f;
  uint32_t StepSeed = 0;
  bool Resimulating = false;
  // A line the presentation shows over the board while it is set (the online session's news).
  std::string Notice;
  // The cursor on the online screen: an entry's place in the list.
  int32_t OnlineItem = kOnlineHost;
  // The address to join as typed, first the one joined last time.
  std::string OnlineAddress;
  int32_t OnlineRequest = kOnlineNoRequest;
  // What a join request joins: "HOST[:PORT]".
  std::string JoinTarget;
  // The address is being typed: Return on an empty "Join" starts it, typing or Backspace too.
  bool AddressEntry = false;
  // The room code as typed on "Join a room".
  std::string RoomCode;
  bool RoomCodeEntry = false;
  // Games on the local network, looked for while the online screen is open. DiscoveryPort 0 looks
  // for none (tests); DiscoveryTargets, when set, are asked in place of the broadcast addresses.
  KANetGameFinder LanFinder;
  uint16_t DiscoveryPort = kNetDiscoveryPort;
  std::vector<std::string> DiscoveryTargets;
  // Online: the side this machine's player steers (1 hosting, 2 joining); 0 in a match of one machine.
  int32_t LocalSide = 0;
  // Hosting: this machine's addresses with the port ("192.168.1.20:24680"), for the one who joins.
  std::vector<std::string> HostAddresses;
  // An online error waiting to be acknowledged; empty when there is none.
  std::string OnlineError;
  // Seconds the notice that pause and help are not available online stays.
  float OnlineOnlyNoticeTime = 0.0f;

 private:
  void ClearGame();
  void NewRound();
  void RunBoard();
  void SchedulePowerUp();
  void RunEffectTimers();
  void UpdateEntities();
  void UpdateParticles();
  void ServeBall();
  void PlayFrame();
  void ServeFrame();
  void MatchControls();
  void QuitQuestionControls();
  void WinnerFrame();
  void PadMatchControls();
  // A pad that steers no human side takes over the computer side it is bound to, else the first
  // computer side; false when there is none to take.
  bool TakeOver(int32_t slot);
  void ResumeWithPad(int32_t slot);
  void WatchSidePads();
  void NameEntryFrame();
  void MovePicker();
  void PickCell();
  void MainMenuFrame();
  void InfoScreenFrame();
  void HighScoreTableFrame();
  void OpenOnlineScreen();
  void OnlineScreenFrame();
  void OnlineKeyPress(uint8_t character);
  void ChooseOnlineEntry();
  // Reads what the local network answered; the cursor stays on the game it stood on.
  void FollowLanGames();
  // What a typed character does on the screen it was typed on.
  void TypeKey(uint8_t character);
  // True while an online error waits; Return, Escape, A or B acknowledge it.
  bool OnlineErrorFrame();
  // The address joined last, kept with the saved data ("data\online.txt" in a portable run).
  std::string OnlineAddressFile() const;
  void RememberOnlineAddress() const;
  bool MenuReady();
  // Destroys a human player's record; true when its score enters the table.
  bool TakeQualifyingHuman(KAGPlayer*& player, int32_t& score);
  void SetQuit() const;
  KEXInput* Input() const;

  KAGameView* View = nullptr;
  KAGameSettings* GameSettings = nullptr;
  // Whether each side's pad was attached when last looked at, so that an unplugging is noticed once.
  bool sidePadSeen_[2] = {false, false};
  bool spaceInCode_ = false;
};
