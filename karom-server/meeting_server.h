#pragma once
// The meeting server's rooms: a host creates a room and gets its code, a joiner gives the code and both
// learn each other's addresses; where the players find no direct path the server relays their match.
// Everything arrives as datagrams and leaves through the output, so the rules are tested without sockets.
//
// Its rules: a room unclaimed for 10 minutes expires; at most `MaxRooms` rooms and `MaxRelays` relayed
// matches; an address may create and join only so many rooms a minute (a code cannot be found by trying);
// every packet is checked; a relayed side may send only what a match needs. Memory is bounded: rooms by
// MaxRooms, the addresses tracked for the limits by kMostTrackedAddresses.
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/net_datagram.h"
#include "net/net_meeting_protocol.h"

class MeetingServerOutput {
 public:
  virtual ~MeetingServerOutput() = default;
  virtual void Send(const NetAddress& to, const uint8_t* data, size_t size) = 0;
  virtual void Log(const std::string& line) = 0;
};

class MeetingServer {
 public:
  struct TLimits {
    size_t MaxRooms = 1000;
    size_t MaxRelays = 1000;
    int64_t UnclaimedMs = 10 * 60 * 1000;
    // A waiting host asks every second; a room whose host has stopped asking (gone, or a forged
    // sender address that never hears the answers) is let go after this long.
    int64_t HostSilentMs = 30 * 1000;
    // Rooms paired and not relayed are let go after this long (the players went direct or gave up);
    // a relayed room after this long without a packet.
    int64_t IdleMs = 60 * 1000;
    double RequestsPerMinute = 10;  // creating, and joining, each
    // What one relayed side may send: the game sends some 100 to 200 small packets a second, and a
    // match state of a few kilobytes now and then.
    double RelayPacketsPerSecond = 600;
    double RelayBytesPerSecond = 128 * 1024;
    double RelayBurstSeconds = 2;
  };
  static constexpr size_t kMostTrackedAddresses = 65536;
  // Refusal lines written in one second at most; the rest are counted in a summary line.
  static constexpr int32_t kMostRefusalLinesPerSecond = 20;

  MeetingServer(const TLimits& limits, MeetingServerOutput& output, uint64_t seed);

  void Received(const NetAddress& from, const uint8_t* data, size_t size, int64_t nowMs);
  // Expiries and the summaries of what was dropped; called every so often.
  void Tick(int64_t nowMs);

  size_t Rooms() const { return roomsInUse_; }
  size_t RelayedRooms() const { return relayed_; }
  size_t TrackedAddresses() const { return limiters_.size(); }
  uint64_t RelayedPackets() const { return relayedPackets_; }
  uint64_t Dropped() const { return dropped_; }

 private:
  struct TBucket {
    double Tokens = 0;
    int64_t AtMs = 0;
    bool Take(double cost, double perSecond, double capacity, int64_t nowMs);
  };
  struct TSide {
    NetAddress Public;
    NetAddress Local;
    uint64_t Nonce = 0;
    TBucket Packets;
    TBucket Bytes;
    bool OverLimitLogged = false;
    int64_t HeardMs = 0;
  };
  struct TRoom {
    bool Used = false;
    std::array<char, kRoomCodeLength> Code{};
    std::array<char, kMeetingLongestVersion> Version{};
    uint8_t VersionLength = 0;
    uint16_t GameProtocol = 0;
    uint64_t Key = 0;
    TSide Host;
    TSide Joiner;
    bool Joined = false;
    bool Relayed = false;
    bool Direct = false;
    int64_t CreatedMs = 0;
    int64_t PairedMs = 0;
    int64_t LastRelayMs = 0;
    std::string_view VersionText() const { return {Version.data(), VersionLength}; }
    std::string CodeText() const { return {Code.data(), Code.size()}; }
  };
  struct TRequests {
    TBucket Creates;
    TBucket Joins;
    int64_t LastMs = 0;
  };

  void OnCreate(const NetAddress& from, const NetMeetingMessage& message, int64_t nowMs);
  void OnJoin(const NetAddress& from, const NetMeetingMessage& message, int64_t nowMs);
  void OnPoll(const NetAddress& from, const NetMeetingMessage& message, int64_t nowMs);
  void OnRelay(const NetAddress& from, const NetMeetingMessage& message, int64_t nowMs);
  void OnBye(const NetAddress& from, const NetMeetingMessage& message);
  void Relay(const NetAddress& from, const uint8_t* data, size_t size, int64_t nowMs);
  void Refuse(const NetAddress& to, uint64_t nonce, uint8_t reason, const std::string& request,
              const std::string& why, std::string_view version = {});
  // The limiter of an address; null when no more addresses can be tracked.
  TRequests* RequestsOf(const NetAddress& from, int64_t nowMs);
  bool AllowRequest(TBucket& bucket, int64_t nowMs);
  TRoom* RoomOf(const NetAddress& from, uint64_t nonce, std::string_view code);
  TRoom* FindCode(std::string_view code);
  std::string NewCode();
  void SendPeer(const TSide& to, const TRoom& room, const TSide& other);
  // Frees the room and logs "room CODE " and the line.
  void Close(size_t index, const std::string& line);
  void Malformed(const NetAddress& from);
  static uint64_t CodeKey(std::string_view code);

  TLimits limits_;
  MeetingServerOutput& output_;
  std::mt19937_64 random_;
  NetMeetingWriter writer_;
  std::vector<TRoom> rooms_;
  std::vector<size_t> free_;
  size_t roomsInUse_ = 0;
  size_t relayed_ = 0;
  std::unordered_map<uint64_t, size_t> byCode_;
  std::unordered_map<uint64_t, size_t> byAddress_;
  std::unordered_map<uint32_t, TRequests> limiters_;
  uint64_t relayedPackets_ = 0;
  uint64_t dropped_ = 0;
  int64_t lastPruneMs_ = 0;
  int64_t refusalSecond_ = -1;
  int32_t refusalLines_ = 0;
  int32_t refusalsUnwritten_ = 0;
  int64_t malformedSince_ = 0;
  int32_t malformed_ = 0;
  NetAddress lastMalformedFrom_;
};
