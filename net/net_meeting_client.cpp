/*
 * Runs a player's side of a meeting. Create or Join sets the role and starts a request. Update
 * then resends it, polls and probes on timers, while Received checks each datagram and moves the
 * state on. Server packets count only from server_ with this meeting's nonce, and probes only with
 * the key from Peer. writer_ holds one packet at a time, so each one is sent before the next is
 * built.
 */
#include "net/net_meeting_client.h"

#include <random>

namespace {
// Mixes two draws from the random device into 64 bits and draws again on 0, so a started meeting
// never has nonce 0.
uint64_t NewNonce() {
  std::random_device source;
  uint64_t nonce = 0;
  while (nonce == 0) nonce = (static_cast<uint64_t>(source()) << 32) ^ source();
  return nonce;
}
}  // namespace

// Create and Join set hosting_, code_ and the versions first, because Ask and Update read them. A
// fresh nonce means answers to an earlier attempt no longer match.
void NetMeetingClient::Start(NetLink& link, const NetAddress& server, const std::string& serverName, int64_t nowMs) {
  link_ = &link;
  server_ = server;
  serverName_ = serverName;
  nonce_ = NewNonce();
  local_ = NetAddress::LocalToward(server);
  local_.Port = link.LocalPort();
  failure_.clear();
  path_ = {};
  Ask(nowMs);
}

void NetMeetingClient::Create(NetLink& link, const NetAddress& server, const std::string& serverName,
                              uint16_t gameProtocol, std::string_view version, int64_t nowMs) {
  hosting_ = true;
  code_.clear();
  gameProtocol_ = gameProtocol;
  version_ = version;
  Start(link, server, serverName, nowMs);
}

void NetMeetingClient::Join(NetLink& link, const NetAddress& server, const std::string& serverName,
                            std::string_view code, uint16_t gameProtocol, std::string_view version, int64_t nowMs) {
  hosting_ = false;
  code_ = code;
  gameProtocol_ = gameProtocol;
  version_ = version;
  Start(link, server, serverName, nowMs);
}

void NetMeetingClient::Ask(int64_t nowMs) {
  state_ = kAsking;
  askedSinceMs_ = nowMs;
  // Setting nextAskMs_ to now makes the next Update send at once, and askedSinceMs_ starts the ask
  // time limit.
  nextAskMs_ = nowMs;
}

void NetMeetingClient::SendToServer() {
  link_->SendDatagram(server_, writer_.Data(), writer_.Size());
}

void NetMeetingClient::Fail(const std::string& why) {
  state_ = kFailed;
  failure_ = why;
}

void NetMeetingClient::Leave() {
  // Nothing is sent before a host has its code, or after idle, failure or relay. Otherwise Bye
  // goes twice and the client turns idle, so later packets are ignored.
  if (link_ == nullptr || code_.empty() || state_ == kIdle || state_ == kFailed || state_ == kRelayed) return;
  writer_.Bye(nonce_, code_);
  SendToServer();
  SendToServer();  // a lost one only keeps the room until it expires
  state_ = kIdle;
}

void NetMeetingClient::Update(int64_t nowMs) {
  switch (state_) {
    case kAsking:
    case kRelayAsking:
      // With asks every 500 ms for 5000 ms, an Update called often sends at 0, 500, up to 4500 ms
      // (ten requests) and fails at 5000.
      if (nowMs - askedSinceMs_ >= kAskForMs) {
        if (state_ == kAsking) {
          Fail("No answer from the meeting server at " + serverName_ +
               ": check the server's address in the options and your connection, or try again later");
        } else {
          Fail("No direct path to the other player, and the meeting server at " + serverName_ +
               " did not answer the request to relay: try again");
        }
        return;
      }
      if (nowMs < nextAskMs_) return;
      nextAskMs_ = nowMs + kAskEveryMs;
      if (state_ == kRelayAsking) {
        writer_.Relay(nonce_, code_);
      } else if (hosting_) {
        writer_.Create(nonce_, gameProtocol_, version_, local_);
      } else {
        writer_.Join(nonce_, gameProtocol_, version_, code_, local_);
      }
      SendToServer();
      return;
    case kWaiting:
    case kPaired:
      // A paired host asks on until the joiner connects: a joiner who gave up leaves a room that goes.
      if (state_ == kWaiting && nowMs - heardFromServerMs_ >= kServerSilentMs) {
        Fail("The meeting server at " + serverName_ + " stopped answering: create a new room, or try again later");
        return;
      }
      if (nowMs < nextAskMs_) return;
      nextAskMs_ = nowMs + kPollEveryMs;
      writer_.Poll(nonce_, code_);
      SendToServer();
      return;
    case kProbing:
      // After 3 s of probes every 50 ms (about 60 rounds), a host turns kPaired and keeps polling.
      // A joiner instead asks for a relay, with a fresh 5 s limit and an immediate first Relay.
      if (nowMs - probingSinceMs_ >= kProbeForMs) {
        if (hosting_) {
          state_ = kPaired;
        } else {
          state_ = kRelayAsking;
          askedSinceMs_ = nowMs;
          nextAskMs_ = nowMs;
        }
        return;
      }
      if (nowMs >= nextProbeMs_) {
        nextProbeMs_ = nowMs + kProbeEveryMs;
        SendProbes();
      }
      return;
    default:
      return;
  }
}

void NetMeetingClient::SendProbes() {
  writer_.Probe(key_, false);
  link_->SendDatagram(otherPublic_, writer_.Data(), writer_.Size());
  // Two players behind one router reach each other at their local addresses.
  if (!otherLocal_.Empty() && !(otherLocal_ == otherPublic_)) {
    link_->SendDatagram(otherLocal_, writer_.Data(), writer_.Size());
  }
}

void NetMeetingClient::Received(const NetAddress& from, const uint8_t* data, size_t size, int64_t nowMs) {
  NetMeetingMessage message;
  if (state_ == kIdle || link_ == nullptr || !ReadMeetingMessage(data, size, message)) {
    ++ignored_;
    return;
  }
  // Probes come from the other player, not the server, so they are handled before the sender and
  // nonce checks.
  if (message.Kind == kMeetProbe) {
    OnProbe(from, message);
    return;
  }
  const bool fromServer = from == server_;
  // A refusal for another meeting protocol is taken whatever nonce it carries.
  const bool ours = message.Nonce == nonce_ || (message.Kind == kMeetRefused && message.Reason == kMeetOldProtocol);
  if (!fromServer || !ours) {
    ++ignored_;
    return;
  }
  heardFromServerMs_ = nowMs;
  switch (message.Kind) {
    case kMeetCreated:
      // In kAsking the first Created gives the host its code, and the first poll waits a full
      // second. In kWaiting a Created only answers a poll and renews the silence timer above.
      if (!hosting_ || (state_ != kAsking && state_ != kWaiting)) return;
      if (state_ == kAsking) {
        code_ = message.CodeText();
        state_ = kWaiting;
        nextAskMs_ = nowMs + kPollEveryMs;
      }
      return;
    case kMeetPeer:
      OnPeer(message, nowMs);
      return;
    case kMeetRefused:
      OnRefused(message);
      return;
    case kMeetRelaying:
      if (state_ != kRelayAsking) return;
      path_ = server_;
      state_ = kRelayed;
      return;
    default:
      ++ignored_;
      return;
  }
}

void NetMeetingClient::OnPeer(const NetMeetingMessage& message, int64_t nowMs) {
  if (message.CodeText() != code_) {
    ++ignored_;
    return;
  }
  // A host takes Peer while waiting, a joiner while still asking. A repeat after probing has begun
  // changes nothing.
  const bool expected = hosting_ ? state_ == kWaiting : state_ == kAsking;
  if (!expected) return;  // told again: the probing already runs
  key_ = message.Key;
  otherPublic_ = message.Public;
  otherLocal_ = message.Local;
  state_ = kProbing;
  probingSinceMs_ = nowMs;
  // At once: the sooner both routers have seen their own side's probe, the sooner the other's passes.
  SendProbes();
  nextProbeMs_ = nowMs + kProbeEveryMs;
}

void NetMeetingClient::OnRefused(const NetMeetingMessage& message) {
  // Only states with a request outstanding at the server take a refusal.
  if (state_ != kAsking && state_ != kWaiting && state_ != kPaired && state_ != kRelayAsking) return;
  switch (message.Reason) {
    case kMeetTooMany:
      Fail("The meeting server turned this away: too many attempts from this address; wait a minute and try again");
      return;
    case kMeetServerFull:
      Fail("The meeting server at " + serverName_ + " is full: try again later, or set another server in the options");
      return;
    case kMeetUnknownCode:
      if (hosting_) {
        Fail("Room " + code_ + " is gone from the meeting server (rooms expire after 10 minutes unclaimed): create a new room");
      } else {
        Fail("There is no room " + code_ + " on the meeting server (or it expired): check the code with the host");
      }
      return;
    case kMeetRoomFull:
      Fail("Room " + code_ + " already has both its players: ask the host for a new room");
      return;
    case kMeetVersion:
      Fail("The room's host runs Karom " + std::string(message.Version) + " and this is Karom " + version_ +
           ": both players need the same version");
      return;
    case kMeetNoRelay:
      Fail("No direct path to the other player, and the meeting server relays no more matches now: try again later, "
           "or host with a forwarded UDP port");
      return;
    case kMeetOldProtocol:
      Fail("The meeting server at " + serverName_ + " speaks another version of the meeting protocol: update Karom, "
           "or set another server in the options");
      return;
    default:
      ++ignored_;
      return;
  }
}

void NetMeetingClient::OnProbe(const NetAddress& from, const NetMeetingMessage& message) {
  // key_ stays 0 until a Peer arrives, so earlier probes are ignored.
  if (key_ == 0 || message.Key != key_) {
    ++ignored_;
    return;
  }
  // A probe is answered to the address it came from, whatever the state.
  if (!message.Answer) {
    writer_.Probe(key_, true);
    link_->SendDatagram(from, writer_.Data(), writer_.Size());
    return;
  }
  // Our probe came through and so did the answer: the path works both ways.
  if (!hosting_ && state_ == kProbing) {
    path_ = from;
    state_ = kDirect;
  }
}
