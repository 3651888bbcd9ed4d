#pragma once
// The game object: the front end's state machine (menus, name entry, the online and options
// screens), the owner of the match it runs, the high-score table and the particle emitters, and the
// presentation of the match's events. The match's members stay reachable under their own names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/kex_object.h"
#include "game/app_game_match.h"
#include "game/app_game_replay_recorder.h"
#include "game/app_game_services.h"
#include "game/app_game_settings.h"
#include "game/app_net_discovery.h"

class KAEntity;
class KAGHighScore;
class KAGOptions;
class KAGReplayLibrary;
class KAGReplaysScreen;
class KAGReplayViewer;
class KAGPlayer;
class KAParticle;
class GLStencilBuffer;
class KEXInput;
class KRList;
class KRTexture;

// Main-menu entries.
enum KAMenuItem : int32_t {
  kMenuStartGame = 0,
  kMenuHighScore = 1,
  kMenuHelp = 2,
  kMenuOnline = 3,
  kMenuReplays = 4,
  kMenuOptions = 5,
  kMenuQuit = 6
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
  // The stencil buffer the board's entities draw with (a trail lights each pixel once), or none.
  virtual GLStencilBuffer* BoardStencil() = 0;
};

class KAGame : public KEXObject, private KAGMatchPresentation {
  friend class KAGReplayPlayback;

 public:
  // A game without services reads no keys, plays no sound and cannot end the program.
  explicit KAGame(KEXObject* parent, TGameServices services = {});
  ~KAGame() override;

  void Start(bool action);
  void UpdateFrame();
  // A new match of fixed steps from a seed, both sides human and steered by step inputs.
  void NewSteppedGame(uint32_t seed);
  // One fixed step of kStepSeconds (scaled by the match's time scale) on the given inputs.
  void StepMatch(const KAGStepInput& input);
  // The drive of a side's paddle in the current step, -1 ... 1.
  float StepDrive(int32_t player) const;

  // Every match is recorded as it goes: into files in this folder (a native path) when one is set,
  // else only in memory. The recording of an online match is led by its session (BeginOnlineRecording,
  // RecordOnlineStep, RecordOnlineState).
  void SetReplayFolder(const std::string& folder) { recorder_.SetFolder(folder); }
  const KAGReplayRecorder& Recorder() const { return recorder_; }
  // Ends the recording of the match under way, if any: its result and final state's checksum are
  // written and the file put in place. The path of the replay kept, or empty.
  std::string FinishRecording();
  // The online match runs from `step` (its first step, or a resumption after a lost connection) from
  // the state the game holds now.
  void BeginOnlineRecording(int32_t step, int32_t localSide);
  void RecordOnlineStep(int32_t step, const KAGStepInput& input);
  // The match's state was replaced by the host's as step `step` begins.
  void RecordOnlineState(int32_t step, const uint8_t* data, size_t size);
  // Which sides a human steers now: bit 0 the left, bit 1 the right.
  uint8_t HumanSides() const;
  // The path of the last replay kept.
  const std::string& LastReplay() const { return lastReplay_; }
  // Tests and tools hand in the drives of a match of one machine (-1 ... 1 a side) instead of the
  // keys and pads; none: the devices.
  void SetDriveSource(float (*source)(int32_t side, void* context), void* context) {
    driveSource_ = source;
    driveContext_ = context;
  }
  // False while a rollback re-simulates steps already shown: no sounds, particles or flashes then.
  bool ShowsEffects() const { return !Resimulating; }
  // The match this game runs.
  KAGMatch& Match() const { return *match_; }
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
  // Plays the replay in the viewer, from the replays screen or the command line; false with the reason
  // when it cannot be played (the game is then left as it was).
  bool WatchReplay(const std::string& path, std::string& error);
  // The same, and when it cannot be played the replays screen with the reason.
  void OpenReplay(const std::string& path);
  // A replay is being watched: the match on screen is the viewer's.
  bool Watching() const { return Viewer != nullptr; }
  // The viewer ends; the replays screen shows the list again (with a line, when given; a copy, since the
  // viewer that holds it goes first).
  void StopWatching(std::string message = {});
  // The replays folder of the player's data.
  KAGReplayLibrary& ReplayLibrary();
  // Sparks, flowers and shards go: the match on screen jumped to another moment.
  void ForgetEffects();
  // The name of the key first bound to an action ("P" for the pause), empty without one.
  std::string BoundKeyName(std::string_view name, std::string_view group) const;

  void SetState(int32_t state);
  int32_t GetState() const { return State; }
  float GetStateTime() const { return StateTime; }
  KAGPlayer* GetPlayer(int32_t number) const { return match_->GetPlayer(number); }

  KAEntity* CreateEntity(int32_t kind) { return match_->CreateEntity(kind); }
  KAEntity* EntityAt(int32_t index) const { return match_->EntityAt(index); }
  int32_t LastEntity() const { return match_->LastEntity(); }
  void RemoveEntity(KAEntity* entity) { match_->RemoveEntity(entity); }
  KAParticle* CreateParticle(int32_t kind);
  KAParticle* ParticleAt(int32_t index) const;
  int32_t LastParticle() const;
  void RemoveParticle(KAParticle* particle);

  void ScoreGoal(int32_t scorer, bool ownGoal) { match_->ScoreGoal(scorer, ownGoal); }
  // The match to a score limit is won: the winner screen, then the name entry and the table.
  void Win(int32_t player);
  void NewGame();
  void EndMatch();
  void BeginNameEntry(int32_t player, int32_t score);
  void StartMusic();

  bool MosaicActive() const { return match_->MosaicActive(); }
  bool FlowerActive() const { return match_->FlowerActive(); }
  bool SlowMotionActive() const { return match_->SlowMotionActive(); }
  bool ConcaveActive() const { return match_->ConcaveActive(); }

  // Play and serve stand still: paused, or asking whether to end the match.
  bool Frozen() const { return Paused || ConfirmingQuit; }

  // The match settings of whoever holds the settings; the defaults without one.
  void SetSettings(KAGameSettings* settings) { GameSettings = settings; }
  const TMatchSettings& MatchSettings() const;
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
  // The time of this pass's step (the frame timer's, or a stepped match's own).
  float FrameTime() const { return frameSeconds_; }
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
  KRTexture* BoardTexture(std::string_view name) override;
  GLStencilBuffer* BoardStencil() override;
  // The emitter of a ball's sparks or flowers, or none.
  KAParticle* EmitterOf(const KAEntity* ball, int32_t kind) const;

 private:
  // First: the references below are bound to its members.
  KAGMatch* match_;

 public:
  KAGPlayer*& Player1 = match_->Player1;
  KAGPlayer*& Player2 = match_->Player2;
  int32_t& State = match_->State;
  float& StateTime = match_->StateTime;
  // A typed key (the name entry's Return, say) opened the state before this pass's update: its clock
  // starts with the next pass, so that a slow pass's time does not let the same press act on it too.
  bool StateOpenedByKey = false;
  float& ServeAngle = match_->ServeAngle;
  float& PowerUpTime = match_->PowerUpTime;
  bool& Paused = match_->Paused;
  // The match was paused because the window lost the focus (not by the player's own key).
  bool FocusPause = false;
  // Escape was pressed in a match to a score limit: Accept ends the match, Escape plays on.
  bool ConfirmingQuit = false;
  // The player number that won the match, 0 while nobody has.
  int32_t& Winner = match_->Winner;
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
  float& MosaicTime = match_->MosaicTime;
  float& FlowerTime = match_->FlowerTime;
  float& SlowMotionTime = match_->SlowMotionTime;
  int32_t& WallCrystals = match_->WallCrystals;
  float& ConcaveTime = match_->ConcaveTime;
  KRList*& Entities = match_->Entities;
  KRList* Particles = nullptr;
  KAGHighScore* HighScores = nullptr;
  KAGOptions* OptionsScreen = nullptr;
  KAGReplaysScreen* ReplaysScreen = nullptr;
  // The replay being watched, or none.
  KAGReplayViewer* Viewer = nullptr;
  uint32_t Music = 0;
  uint32_t MusicChannel = 0;  // the music's playback
  // Online play: the paddles of human sides follow StepInput, and the match controls (pause, help,
  // quit) are left to the online session, which keeps both machines in the same state.
  bool& StepDriven = match_->StepDriven;
  KAGStepInput StepInput;
  // A stepped match carries its own time scale and random sequence (saved with it), so that two
  // matches can run in one process (tests) without mixing.
  float& StepTimeScale = match_->TimeScale;
  uint32_t& StepSeed = match_->StepRandom.Seed;
  bool& Resimulating = match_->Resimulating;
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
  // A new match drawing from that sequence.
  void NewGame(KMRandomSequence& random);
  // One pass of the frame loop lasting that long; a match step draws from the sequence.
  void RunPass(float seconds, KMRandomSequence& random);
  // The match's step for this pass, with its sides' drives, and what it leaves for the front end.
  void RunMatchStep();
  void SetSideDrives();
  void JoinChecks();
  void UpdateParticles();
  // Emitters of balls no longer on the board let go of them; sparks go with their ball.
  void ReleaseEmitters(const KAEntity* gone);
  void Present(const KAGMatchEvent& event) override;
  void BurstAtBall(const KAGMatchEvent& event);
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
  void ReplaysScreenFrame();
  // A frame of the replay being watched: its keys and its steps.
  void WatchFrame(float seconds);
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
  bool KeyboardEnabled(int32_t player) const;
  void RefreshRules();

  // A local step for the recording: its time, drives and sides as it begins.
  void RecordLocalStep();
  // The match just begun, drawing from a sequence that began at `seed`.
  void BeginLocalRecording(uint32_t seed);
  // The names the sides are shown under now.
  void SideNames(std::string* names) const;

  KAGameView* View = nullptr;
  KAGReplayLibrary* replayLibrary_ = nullptr;
  float frameSeconds_ = 0.0f;
  // The part of the frame timer's time that rounding to whole ticks left for the next frame.
  double frameRemainder_ = 0.0;
  KAGReplayRecorder recorder_;
  std::string lastReplay_;
  float (*driveSource_)(int32_t side, void* context) = nullptr;
  void* driveContext_ = nullptr;
  // The match's state as the last recorded step left it, to notice the front end changing it.
  int32_t recordedState_ = kStateNone;
  float recordedStateTime_ = 0.0f;
  KMRandomSequence* passRandom_ = nullptr;
  KAGameSettings* GameSettings = nullptr;
  TGameServices services_;
  // Whether each side's pad was attached when last looked at, so that an unplugging is noticed once.
  bool sidePadSeen_[2] = {false, false};
  bool spaceInCode_ = false;
};
