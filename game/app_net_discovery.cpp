/*
 * Finds games on the local network by datagrams. A host's KANetBeacon reads questions each frame,
 * checks them with ReadNetFind, limits them through MayAnswer and answers each one with a Found
 * datagram. A joiner's KANetGameFinder resolves broadcast or given targets and sends Find to them
 * every kAskEveryMs. Heard records each valid answer, and Forget drops games that fall silent or
 * fill up. Both sides share KANetDiscoveryWriter for building datagrams, and they throttle their
 * console lines so a flood of datagrams cannot fill the log.
 */
#include "game/app_net_discovery.h"

#include <algorithm>

#include "engine/core/kex_console.h"
#include "game/app_net_protocol.h"
#include "platform/platform_addresses.h"

namespace {
// Every datagram starts with these two bytes and a kind byte; ReadHeader rejects anything else.
constexpr uint8_t kMark[2] = {'K', 'R'};
constexpr const char* kLimitedBroadcast = "255.255.255.255";
// An answer must carry this exact version to be listed.
constexpr const char* kThisVersion = KAROM_VERSION;

bool ReadHeader(NetPacketReader& reader, KANetDiscoveryKind kind) {
  // The && stops at the first byte that differs.
  return reader.Get<uint8_t>() == kMark[0] && reader.Get<uint8_t>() == kMark[1] && reader.Get<uint8_t>() == kind;
}

// Only bytes 0x20 to 0x7e pass. An empty text also passes, which is why ReadNetFound checks the
// name for emptiness on its own.
bool Printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

std::string Where(const KANetLanGame& game) { return game.Address + ":" + std::to_string(game.Port); }
}  // namespace

// The protocol is only read here. The beacon answers any protocol, and the finder compares it in
// Heard.
bool ReadNetFind(const uint8_t* data, size_t size, uint16_t& protocol) {
  NetPacketReader reader(data, size);
  if (!ReadHeader(reader, kNetFind)) return false;
  protocol = reader.Get<uint16_t>();
  return reader.Good();
}

// Seat must be 0 or 1, the port nonzero, the name non-empty and both texts printable. The texts
// point into `data`, so Heard copies the name before the datagram's storage is reused.
bool ReadNetFound(const uint8_t* data, size_t size, KANetFound& found) {
  NetPacketReader reader(data, size);
  if (!ReadHeader(reader, kNetFound)) return false;
  found.Protocol = reader.Get<uint16_t>();
  found.Version = reader.Text(kNetLongestVersion);
  found.Port = reader.Get<uint16_t>();
  const uint8_t seat = reader.Get<uint8_t>();
  found.SeatFree = seat == 1;
  found.Name = reader.Text(kNetLongestHostName);
  return reader.Good() && found.Port != 0 && seat <= 1 && !found.Name.empty() && Printable(found.Name) &&
         Printable(found.Version);
}

// Clearing first lets one writer build datagram after datagram.
void KANetDiscoveryWriter::Begin(KANetDiscoveryKind kind) {
  packet_.Clear();
  packet_.Bytes(kMark, sizeof kMark);
  packet_.Put<uint8_t>(kind);
}

void KANetDiscoveryWriter::Find(uint16_t protocol) {
  Begin(kNetFind);
  packet_.Put(protocol);
}

// The field order must match what ReadNetFound reads.
void KANetDiscoveryWriter::Found(uint16_t protocol, std::string_view version, uint16_t port, bool seatFree,
                                 std::string_view name) {
  Begin(kNetFound);
  packet_.Put(protocol);
  packet_.Text(version, kNetLongestVersion);
  packet_.Put(port);
  packet_.Put<uint8_t>(seatFree ? 1 : 0);
  packet_.Text(name, kNetLongestHostName);
}

// Example: "Bob\tPC" becomes "Bob?PC". Each byte of a non-ASCII letter becomes '?', whether char
// is signed or not, and an empty name gives "Karom".
std::string HostNameToSend(std::string_view name) {
  std::string sent(name.substr(0, kNetLongestHostName));
  for (char& c : sent) {
    if (c < 0x20 || c >= 0x7f) c = '?';
  }
  return sent.empty() ? "Karom" : sent;
}

// ---------------------------------------------------------------------------------------------
// The host's side

bool KANetBeacon::Open(uint16_t discoveryPort, uint16_t gamePort, const std::string& name, std::string& error) {
  gamePort_ = gamePort;
  name_ = HostNameToSend(name);
  // Clearing the places makes a reopened beacon forget the addresses it answered before.
  askers_.fill(TAsker{});
  return socket_.Open(discoveryPort, error, NetDatagramSocket::kLocalNetwork);
}

// The overall limit counts answers in a window that restarts once 1000 ms have passed since its
// start. Each address then needs 500 ms between answers: one answered at 1000 is refused at 1300
// and answered at 1600. An AnsweredMs of 0 means never answered, so a time of 0 is stored as 1.
bool KANetBeacon::MayAnswer(const NetAddress& address, int64_t nowMs) {
  if (nowMs - secondStartMs_ >= 1000) {
    secondStartMs_ = nowMs;
    answersThisSecond_ = 0;
  }
  if (answersThisSecond_ >= kAnswersPerSecond) return false;
  // The address's own place, or else the one answered longest ago.
  TAsker* place = &askers_[0];
  for (TAsker& asker : askers_) {
    if (asker.Address == address) {
      place = &asker;
      break;
    }
    // Unused places hold 0 and so are taken before any used one.
    if (asker.AnsweredMs < place->AnsweredMs) place = &asker;
  }
  // A place taken over from another address is not held back by that address's time.
  if (place->Address == address && place->AnsweredMs != 0 && nowMs - place->AnsweredMs < kAddressEveryMs) {
    return false;
  }
  *place = {address, nowMs == 0 ? 1 : nowMs};
  ++answersThisSecond_;
  return true;
}

// Returns once Receive gives 0, meaning nothing is waiting. Malformed and refused questions are
// counted and logged only when their log line is due.
void KANetBeacon::Service(int64_t nowMs, bool seatFree) {
  // Bounded each frame: a flood waits in the system's buffer, and what does not fit there is lost.
  for (int32_t i = 0; i < 64 && socket_.IsOpen(); ++i) {
    uint8_t datagram[kNetLargestDiscovery];
    NetAddress from;
    const size_t size = socket_.Receive(datagram, sizeof datagram, from);
    if (size == 0) return;
    uint16_t protocol = 0;
    if (!ReadNetFind(datagram, size, protocol)) {
      ++malformed_;
      if (malformedLine_.Due(nowMs)) {
        KEXConsole::Log(malformedLine_.Counted("Online: a malformed question from the local network was dropped"));
      }
      continue;
    }
    if (!MayAnswer(from, nowMs)) {
      ++unanswered_;
      if (limitLine_.Due(nowMs)) {
        KEXConsole::Log(limitLine_.Counted("Online: questions from the local network beyond the limit were left unanswered"));
      }
      continue;
    }
    writer_.Found(kNetProtocol, kThisVersion, gamePort_, seatFree, name_);
    // The answer goes back to the sender's own address and port, not to a broadcast.
    socket_.Send(from, writer_.Data(), writer_.Size());
    ++answers_;
  }
}

// ---------------------------------------------------------------------------------------------
// The joiner's side

bool KANetGameFinder::Open(uint16_t discoveryPort, const std::vector<std::string>& targets, std::string& error) {
  // Closing first means a reopened finder keeps no old targets or games.
  Close();
  std::vector<std::string> addresses = targets;
  if (addresses.empty()) {
    // Without targets, the finder asks the limited broadcast address and each local network's
    // broadcast address. Any address that does not resolve is skipped without a message.
    addresses = platform::LocalBroadcastAddresses();
    addresses.insert(addresses.begin(), kLimitedBroadcast);
  }
  for (const std::string& text : addresses) {
    NetAddress address;
    std::string unknown;
    if (NetAddress::Resolve(text, discoveryPort, address, unknown)) targets_.push_back(address);
  }
  // Port 0 lets the system choose a port; hosts answer to it.
  if (!socket_.Open(0, error, NetDatagramSocket::kLocalNetwork)) return false;
  // The first Service call asks at once.
  nextAskMs_ = 0;
  return true;
}

void KANetGameFinder::Close() {
  socket_.Close();
  targets_.clear();
  games_.clear();
}

bool KANetGameFinder::Service(int64_t nowMs) {
  if (!socket_.IsOpen()) return false;
  bool changed = false;
  for (int32_t i = 0; i < 64; ++i) {
    uint8_t datagram[kNetLargestDiscovery];
    NetAddress from;
    const size_t size = socket_.Receive(datagram, sizeof datagram, from);
    if (size == 0) break;
    KANetFound found;
    if (!ReadNetFound(datagram, size, found)) {
      ++malformed_;
      if (malformedLine_.Due(nowMs)) {
        KEXConsole::Log(malformedLine_.Counted("Online: a malformed answer from the local network was dropped"));
      }
      continue;
    }
    Heard(from, found, nowMs, changed);
  }
  // The loop runs backwards so that erasing does not skip an entry. Example: a game heard at 1000
  // is forgotten at 4500, since 3500 ms have passed.
  for (size_t i = games_.size(); i-- > 0;) {
    if (nowMs - games_[i].HeardMs < kForgetMs) continue;
    Forget(i, "no longer answers", nowMs);
    changed = true;
  }
  if (nowMs >= nextAskMs_) {
    nextAskMs_ = nowMs + kAskEveryMs;
    writer_.Find(kNetProtocol);
    for (const NetAddress& target : targets_) socket_.Send(target, writer_.Data(), writer_.Size());
  }
  return changed;
}

void KANetGameFinder::Heard(const NetAddress& from, const KANetFound& found, int64_t nowMs, bool& changed) {
  // A game of another protocol or version is not listed, and it is logged only as often as
  // versionLine_ allows.
  if (found.Protocol != kNetProtocol || found.Version != kThisVersion) {
    if (versionLine_.Due(nowMs)) {
      KEXConsole::Log(versionLine_.Counted("Online: a game of Karom " + std::string(found.Version) + " at " +
                                           from.HostText() + " is left out: this is Karom " +
                                           kThisVersion));
    }
    return;
  }
  // A host is known by its address and game port; the answer comes from its discovery port.
  const auto same = [&](const KANetLanGame& game) { return game.From.Host == from.Host && game.Port == found.Port; };
  const auto known = std::find_if(games_.begin(), games_.end(), same);
  if (known != games_.end()) {
    // A free seat only refreshes the time; the listed name stays as it was first heard. A full
    // match is removed.
    if (found.SeatFree) {
      known->HeardMs = nowMs;
    } else {
      Forget(static_cast<size_t>(known - games_.begin()), "has both its players", nowMs);
      changed = true;
    }
    return;
  }
  // A new game is added only with a free seat and while fewer than kMostGames are listed; further
  // games are ignored until one leaves.
  if (!found.SeatFree || games_.size() >= kMostGames) return;
  KANetLanGame game;
  game.Name = std::string(found.Name);
  game.Address = from.HostText();
  game.Port = found.Port;
  game.From = from;
  game.HeardMs = nowMs;
  games_.push_back(std::move(game));
  changed = true;
  const KANetLanGame& added = games_.back();
  LogNews("Online: found a game on the local network: " + added.Name + " at " + Where(added), nowMs);
}

void KANetGameFinder::Forget(size_t index, const char* why, int64_t nowMs) {
  const KANetLanGame& game = games_[index];
  // The line is logged before the erase, because `game` refers to the element being erased.
  LogNews("Online: the game of " + game.Name + " at " + Where(game) + " is no longer offered: it " + why, nowMs);
  games_.erase(games_.begin() + static_cast<std::ptrdiff_t>(index));
}

void KANetGameFinder::LogNews(const std::string& text, int64_t nowMs) {
  // The window restarts once 60000 ms have passed since its start. Lines beyond kNewsPerMinute are
  // dropped, but the list still changes.
  if (nowMs - newsMinuteMs_ >= 60000) {
    newsMinuteMs_ = nowMs;
    newsThisMinute_ = 0;
  }
  if (++newsThisMinute_ <= kNewsPerMinute) KEXConsole::Log(text);
}
