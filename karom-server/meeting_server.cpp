/*
 * A meeting server over datagrams that pairs two players through a short room code and can relay
 * their packets. Received sends meeting messages to the handlers for create, join, poll, relay and
 * bye, and passes every other packet to Relay. Rooms sit in the fixed array rooms_, sized by
 * MaxRooms, with free slots held on the free_ stack. byCode_ maps a code's key to a room and
 * byAddress_ maps an address key to a room, so an address is in one room at a time. Requests are
 * rate-limited per host and relayed traffic per side by token buckets. Tick must be called
 * regularly, since it expires rooms, writes log summaries and forgets quiet hosts.
 */
#include "karom-server/meeting_server.h"

#include <algorithm>

namespace {
// The malformed-packet count is written to the log at most once per this many milliseconds.
constexpr int64_t kMalformedSummaryMs = 10000;
constexpr int64_t kPruneEveryMs = 10000;
constexpr int64_t kForgetAddressMs = 120000;  // an address quiet this long has all its requests back
}  // namespace

// Refills by the elapsed time, capped at capacity, then pays cost if it can. At 1 token a second,
// 30 tokens and 2000 ms later there are 32. A refusal still moves AtMs forward.
bool MeetingServer::TBucket::Take(double cost, double perSecond, double capacity, int64_t nowMs) {
  Tokens = std::min(capacity, Tokens + static_cast<double>(nowMs - AtMs) * perSecond / 1000.0);
  AtMs = nowMs;
  if (Tokens < cost) return false;
  Tokens -= cost;
  return true;
}

MeetingServer::MeetingServer(const TLimits& limits, MeetingServerOutput& output, uint64_t seed)
    : limits_(limits), output_(output), random_(seed), rooms_(limits.MaxRooms) {
  free_.reserve(rooms_.size());
  // Pushed in descending order, so free_.back() hands out index 0 first and the lowest free slots
  // are used first.
  for (size_t i = rooms_.size(); i > 0; --i) free_.push_back(i - 1);
  byCode_.reserve(rooms_.size());
  // Twice the room count, since each room has a host and a joiner entry.
  byAddress_.reserve(2 * rooms_.size());
}

uint64_t MeetingServer::CodeKey(std::string_view code) {
  uint64_t key = 0;
  // Packs each character into its own byte, most significant first: two characters c1 c2 give c1 ×
  // 256 + c2.
  for (char c : code) key = (key << 8) | static_cast<uint8_t>(c);
  return key;
}

void MeetingServer::Received(const NetAddress& from, const uint8_t* data, size_t size, int64_t nowMs) {
  if (!IsMeetingPacket(data, size)) {
    Relay(from, data, size, nowMs);
    return;
  }
  NetMeetingMessage message;
  if (!ReadMeetingMessage(data, size, message)) {
    // A message that fails to parse, but whose create or join carries another protocol number,
    // gets a refusal that names both protocols. The nonce is 0 because nothing was parsed.
    if (size >= 4 && data[2] != kMeetingProtocol && (data[3] == kMeetCreate || data[3] == kMeetJoin)) {
      Refuse(from, 0, kMeetOldProtocol, data[3] == kMeetCreate ? "create" : "join",
             "meeting protocol " + std::to_string(data[2]) + ", this server speaks " + std::to_string(kMeetingProtocol));
      return;
    }
    Malformed(from);
    return;
  }
  switch (message.Kind) {
    case kMeetCreate:
      OnCreate(from, message, nowMs);
      break;
    case kMeetJoin:
      OnJoin(from, message, nowMs);
      break;
    case kMeetPoll:
      OnPoll(from, message, nowMs);
      break;
    case kMeetRelay:
      OnRelay(from, message, nowMs);
      break;
    case kMeetBye:
      OnBye(from, message);
      break;
    // Any other kind that parses is counted as malformed and gets no answer.
    default:  // the server's own packets and probes are not for it
      Malformed(from);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Requests

MeetingServer::TRequests* MeetingServer::RequestsOf(const NetAddress& from, int64_t nowMs) {
  // Keyed by the host alone, so every port of one host shares the same buckets.
  auto found = limiters_.find(from.Host);
  if (found == limiters_.end()) {
    // Once the table holds kMostTrackedAddresses hosts, a new host gets nullptr until Tick prunes
    // quiet ones.
    if (limiters_.size() >= kMostTrackedAddresses) return nullptr;
    const double full = limits_.RequestsPerMinute;
    // A new host starts with both buckets full, a minute's worth of requests each.
    found = limiters_.emplace(from.Host, TRequests{{full, nowMs}, {full, nowMs}, nowMs}).first;
  }
  // Refreshed on every request, so that Tick's pruning keeps the hosts still asking.
  found->second.LastMs = nowMs;
  return &found->second;
}

bool MeetingServer::AllowRequest(TBucket& bucket, int64_t nowMs) {
  // The bucket holds a minute's requests and refills at that rate spread over seconds. At 30 a
  // minute it refills 0.5 a second, so after a burst of 30 one more request is allowed every 2 s.
  return bucket.Take(1.0, limits_.RequestsPerMinute / 60.0, limits_.RequestsPerMinute, nowMs);
}

MeetingServer::TRoom* MeetingServer::FindCode(std::string_view code) {
  const auto found = byCode_.find(CodeKey(code));
  return found == byCode_.end() ? nullptr : &rooms_[found->second];
}

MeetingServer::TRoom* MeetingServer::RoomOf(const NetAddress& from, uint64_t nonce, std::string_view code) {
  const auto found = byAddress_.find(from.Key());
  if (found == byAddress_.end()) return nullptr;
  TRoom& room = rooms_[found->second];
  // The room found by address must also carry the message's code and the nonce of its host or of a
  // joined joiner.
  if (room.CodeText() != code) return nullptr;
  const bool host = room.Host.Public == from && room.Host.Nonce == nonce;
  const bool joiner = room.Joined && room.Joiner.Public == from && room.Joiner.Nonce == nonce;
  return host || joiner ? &room : nullptr;
}

std::string MeetingServer::NewCode() {
  std::uniform_int_distribution<size_t> pick(0, kRoomAlphabet.size() - 1);
  std::string code(kRoomCodeLength, ' ');
  do {
    for (char& c : code) c = kRoomAlphabet[pick(random_)];
  } while (byCode_.count(CodeKey(code)) != 0);
  return code;
}

void MeetingServer::OnCreate(const NetAddress& from, const NetMeetingMessage& message, int64_t nowMs) {
  const auto existing = byAddress_.find(from.Key());
  if (existing != byAddress_.end()) {
    TRoom& room = rooms_[existing->second];
    // A repeat from the same host with the same nonce is answered before any limit, so a lost
    // reply costs the host nothing.
    if (room.Host.Public == from && room.Host.Nonce == message.Nonce) {  // the answer was lost: again
      room.Host.HeardMs = nowMs;
      writer_.Created(message.Nonce, room.CodeText());
      output_.Send(from, writer_.Data(), writer_.Size());
      return;
    }
  }
  TRequests* requests = RequestsOf(from, nowMs);
  if (requests == nullptr) {
    Refuse(from, message.Nonce, kMeetTooMany, "create", "too many addresses are asking at once");
    return;
  }
  if (!AllowRequest(requests->Creates, nowMs)) {
    Refuse(from, message.Nonce, kMeetTooMany, "create",
           "too many requests from this address (" + std::to_string(static_cast<int>(limits_.RequestsPerMinute)) +
               " a minute)");
    return;
  }
  if (free_.empty()) {
    Refuse(from, message.Nonce, kMeetServerFull, "create",
           "the server holds its most rooms (" + std::to_string(limits_.MaxRooms) + ")");
    return;
  }
  // One room per address: a host that asks again with another nonce has started over.
  if (existing != byAddress_.end()) Close(existing->second, "closed: one of its players asked for a new room");
  const size_t index = free_.back();
  free_.pop_back();
  TRoom& room = rooms_[index];
  // Clears whatever the slot's last room left behind.
  room = TRoom{};
  room.Used = true;
  const std::string code = NewCode();
  std::copy(code.begin(), code.end(), room.Code.begin());
  room.VersionLength = static_cast<uint8_t>(message.Version.size());
  std::copy(message.Version.begin(), message.Version.end(), room.Version.begin());
  room.GameProtocol = message.GameProtocol;
  // Setting the low bit makes the key odd, and so never zero.
  room.Key = random_() | 1;
  room.Host = TSide{from, message.Local, message.Nonce, {}, {}, false, nowMs};
  room.CreatedMs = nowMs;
  byCode_[CodeKey(code)] = index;
  byAddress_[from.Key()] = index;
  ++roomsInUse_;
  output_.Log("room " + code + " created by " + from.Text() + " (Karom " + std::string(message.Version) +
              ", protocol " + std::to_string(message.GameProtocol) + ")");
  writer_.Created(message.Nonce, code);
  output_.Send(from, writer_.Data(), writer_.Size());
}

void MeetingServer::OnJoin(const NetAddress& from, const NetMeetingMessage& message, int64_t nowMs) {
  const std::string code(message.CodeText());
  TRoom* room = FindCode(code);
  // A joiner's repeat is answered with its peer message again, before any limit is counted.
  if (room != nullptr && room->Joined && room->Joiner.Public == from && room->Joiner.Nonce == message.Nonce) {
    SendPeer(room->Joiner, *room, room->Host);  // the answer was lost: again
    return;
  }
  // Limits are counted before the code is looked up, so a request with an unknown code uses up
  // tokens too.
  TRequests* requests = RequestsOf(from, nowMs);
  if (requests == nullptr) {
    Refuse(from, message.Nonce, kMeetTooMany, "join " + code, "too many addresses are asking at once");
    return;
  }
  if (!AllowRequest(requests->Joins, nowMs)) {
    Refuse(from, message.Nonce, kMeetTooMany, "join " + code,
           "too many requests from this address (" + std::to_string(static_cast<int>(limits_.RequestsPerMinute)) +
               " a minute)");
    return;
  }
  if (room == nullptr) {
    Refuse(from, message.Nonce, kMeetUnknownCode, "join " + code, "no such room");
    return;
  }
  if (room->Joined) {
    Refuse(from, message.Nonce, kMeetRoomFull, "join " + code, "the room has both its players");
    return;
  }
  // A host may not join its own room by its public address, even from another port or nonce.
  if (room->Host.Public == from) {
    Refuse(from, message.Nonce, kMeetRoomFull, "join " + code, "the room's own host");
    return;
  }
  if (room->GameProtocol != message.GameProtocol || room->VersionText() != message.Version) {
    Refuse(from, message.Nonce, kMeetVersion, "join " + code,
           "Karom " + std::string(message.Version) + " (protocol " + std::to_string(message.GameProtocol) +
               ") differs from the host's " + std::string(room->VersionText()) + " (protocol " +
               std::to_string(room->GameProtocol) + ")",
           room->VersionText());
    return;
  }
  // An address is in one room at a time.
  const auto other = byAddress_.find(from.Key());
  // Closing the other room leaves this one standing: rooms_ never changes size, so the room
  // pointer stays valid.
  if (other != byAddress_.end()) Close(other->second, "closed: its player joined another room");
  room->Joined = true;
  room->Joiner = TSide{from, message.Local, message.Nonce, {}, {}, false, nowMs};
  room->PairedMs = nowMs;
  byAddress_[from.Key()] = static_cast<size_t>(room - rooms_.data());
  output_.Log("room " + code + " joined by " + from.Text() + " (host " + room->Host.Public.Text() + ")");
  // Each side is sent the other's public and local addresses and the room's key.
  SendPeer(room->Joiner, *room, room->Host);
  SendPeer(room->Host, *room, room->Joiner);
}

void MeetingServer::SendPeer(const TSide& to, const TRoom& room, const TSide& other) {
  writer_.Peer(to.Nonce, room.CodeText(), room.Key, other.Public, other.Local);
  output_.Send(to.Public, writer_.Data(), writer_.Size());
}

void MeetingServer::OnPoll(const NetAddress& from, const NetMeetingMessage& message, int64_t nowMs) {
  TRoom* room = RoomOf(from, message.Nonce, message.CodeText());
  if (room == nullptr) {
    // Not counted against the limits: a host whose room expired learns it from this.
    writer_.Refused(message.Nonce, kMeetUnknownCode, {});
    output_.Send(from, writer_.Data(), writer_.Size());
    return;
  }
  // Only a host's poll is answered; a joiner's poll gets nothing.
  if (!(room->Host.Public == from)) return;
  room->Host.HeardMs = nowMs;
  if (room->Joined) {
    // Once paired, a polling host keeps getting its peer, so a lost peer message is sent again on
    // the next poll.
    SendPeer(room->Host, *room, room->Joiner);
  } else {
    writer_.Created(message.Nonce, room->CodeText());
    output_.Send(from, writer_.Data(), writer_.Size());
  }
}

void MeetingServer::OnRelay(const NetAddress& from, const NetMeetingMessage& message, int64_t nowMs) {
  TRoom* room = RoomOf(from, message.Nonce, message.CodeText());
  if (room == nullptr || !room->Joined) {
    Refuse(from, message.Nonce, kMeetUnknownCode, "relay " + std::string(message.CodeText()), "no such room");
    return;
  }
  // Only a room's first relay request uses one of the MaxRelays places; later ones are only
  // answered.
  if (!room->Relayed) {
    if (relayed_ >= limits_.MaxRelays) {
      Refuse(from, message.Nonce, kMeetNoRelay, "relay " + room->CodeText(),
             "the server relays its most matches (" + std::to_string(limits_.MaxRelays) + ")");
      return;
    }
    room->Relayed = true;
    room->LastRelayMs = nowMs;
    ++relayed_;
    // Each side's buckets start full with a burst's worth: 60 packets a second over a 2 s burst
    // gives 120 packets.
    const double packets = limits_.RelayPacketsPerSecond * limits_.RelayBurstSeconds;
    const double bytes = limits_.RelayBytesPerSecond * limits_.RelayBurstSeconds;
    for (TSide* side : {&room->Host, &room->Joiner}) {
      side->Packets = {packets, nowMs};
      side->Bytes = {bytes, nowMs};
    }
    output_.Log("room " + room->CodeText() + " relayed between " + room->Host.Public.Text() + " and " +
                room->Joiner.Public.Text());
  }
  writer_.Relaying(message.Nonce, room->CodeText());
  output_.Send(from, writer_.Data(), writer_.Size());
}

void MeetingServer::OnBye(const NetAddress& from, const NetMeetingMessage& message) {
  TRoom* room = RoomOf(from, message.Nonce, message.CodeText());
  // Bye only looks at rooms that are not relayed.
  if (room == nullptr || room->Relayed) return;  // a relayed room ends when its packets stop
  if (room->Host.Public == from) {
    Close(static_cast<size_t>(room - rooms_.data()), "closed: its host left");
  } else if (!room->Direct) {
    // Kept until its time is up, so that a latecomer hears the room is full.
    room->Direct = true;
    output_.Log("room " + room->CodeText() + ": its players found a direct path");
  }
}

void MeetingServer::Relay(const NetAddress& from, const uint8_t* data, size_t size, int64_t nowMs) {
  const auto found = byAddress_.find(from.Key());
  // A packet from an address with no relayed room is dropped without an answer.
  if (found == byAddress_.end() || !rooms_[found->second].Relayed) {
    ++dropped_;
    return;
  }
  TRoom& room = rooms_[found->second];
  const bool fromHost = room.Host.Public == from;
  TSide& side = fromHost ? room.Host : room.Joiner;
  const TSide& other = fromHost ? room.Joiner : room.Host;
  const double burst = limits_.RelayBurstSeconds;
  // Both buckets must allow the packet. The packet bucket is asked first, and the byte bucket is
  // not asked when it refuses.
  if (!side.Packets.Take(1.0, limits_.RelayPacketsPerSecond, limits_.RelayPacketsPerSecond * burst, nowMs) ||
      !side.Bytes.Take(static_cast<double>(size), limits_.RelayBytesPerSecond, limits_.RelayBytesPerSecond * burst,
                       nowMs)) {
    ++dropped_;
    // The excess is logged once per side, and the side's packets go on being dropped quietly.
    if (!side.OverLimitLogged) {
      side.OverLimitLogged = true;
      output_.Log("room " + room.CodeText() + ": " + from.Text() +
                  " sends more than a match needs; the relay drops the excess");
    }
    return;
  }
  // Only forwarded packets keep a relayed room alive in Tick.
  room.LastRelayMs = nowMs;
  ++relayedPackets_;
  output_.Send(other.Public, data, size);
}

// ---------------------------------------------------------------------------------------------
// Refusals, expiry and the log

void MeetingServer::Refuse(const NetAddress& to, uint64_t nonce, uint8_t reason, const std::string& request,
                           const std::string& why, std::string_view version) {
  writer_.Refused(nonce, reason, version);
  output_.Send(to, writer_.Data(), writer_.Size());
  // Every refusal is written, up to a number a second: a flood of them is summed up instead.
  if (refusalLines_ < kMostRefusalLinesPerSecond) {
    ++refusalLines_;
    output_.Log("refused " + request + " from " + to.Text() + ": " + why);
  } else {
    ++refusalsUnwritten_;
  }
}

void MeetingServer::Malformed(const NetAddress& from) {
  ++dropped_;
  ++malformed_;
  lastMalformedFrom_ = from;
}

void MeetingServer::Close(size_t index, const std::string& why) {
  TRoom& room = rooms_[index];
  // Closing a free slot does nothing, so closing twice is harmless.
  if (!room.Used) return;
  output_.Log("room " + room.CodeText() + " " + why);
  byCode_.erase(CodeKey(room.CodeText()));
  byAddress_.erase(room.Host.Public.Key());
  if (room.Joined) byAddress_.erase(room.Joiner.Public.Key());
  if (room.Relayed) --relayed_;
  // The slot's other fields stay as they were until OnCreate clears them.
  room.Used = false;
  free_.push_back(index);
  --roomsInUse_;
}

void MeetingServer::Tick(int64_t nowMs) {
  const int64_t second = nowMs / 1000;
  if (second != refusalSecond_) {
    if (refusalsUnwritten_ > 0) {
      output_.Log("... and " + std::to_string(refusalsUnwritten_) + " more refused requests in the last second");
    }
    refusalSecond_ = second;
    refusalLines_ = 0;
    refusalsUnwritten_ = 0;
  }
  // malformedSince_ follows the clock while nothing is malformed, so the window starts at the last
  // tick before the first malformed packet.
  if (malformed_ > 0 && nowMs - malformedSince_ >= kMalformedSummaryMs) {
    output_.Log("dropped " + std::to_string(malformed_) + " malformed packets in the last " +
                std::to_string((nowMs - malformedSince_ + 500) / 1000) + " s (the last from " +
                lastMalformedFrom_.Text() + ")");
    malformed_ = 0;
  }
  if (malformed_ == 0) malformedSince_ = nowMs;
  for (size_t i = 0; i < rooms_.size(); ++i) {
    const TRoom& room = rooms_[i];
    if (!room.Used) continue;
    // The checks are taken in this order and each room meets at most one per tick. A room whose
    // players found a direct path closes through the third check, IdleMs after pairing.
    if (!room.Joined && nowMs - room.CreatedMs >= limits_.UnclaimedMs) {
      Close(i, "expired: unclaimed for " + std::to_string(limits_.UnclaimedMs / 60000) + " minutes");
    } else if (!room.Joined && nowMs - room.Host.HeardMs >= limits_.HostSilentMs) {
      Close(i, "closed: its host stopped asking for " + std::to_string(limits_.HostSilentMs / 1000) + " s");
    } else if (room.Joined && !room.Relayed && nowMs - room.PairedMs >= limits_.IdleMs) {
      Close(i, "closed: its players met " + std::to_string(limits_.IdleMs / 1000) + " s ago and asked for no relay");
    } else if (room.Relayed && nowMs - room.LastRelayMs >= limits_.IdleMs) {
      Close(i, "closed: nothing to relay for " + std::to_string(limits_.IdleMs / 1000) + " s");
    }
  }
  if (nowMs - lastPruneMs_ >= kPruneEveryMs) {
    lastPruneMs_ = nowMs;
    // A host quiet for two minutes is forgotten, and comes back later with full buckets.
    std::erase_if(limiters_, [&](const auto& entry) { return nowMs - entry.second.LastMs >= kForgetAddressMs; });
  }
}
