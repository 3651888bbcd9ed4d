// Fuzz target: any bytes as packets of the meeting server. One packet is read whole or rejected, and
// one that is read writes back to the same bytes. The bytes are also a run of datagrams ([length u8]
// [sender u8][bytes]) handed to one meeting server from a handful of senders: it neither crashes nor
// holds more rooms than it may, whatever they say.
#include <cstring>

#include "karom-server/meeting_server.h"
#include "net/net_meeting_protocol.h"
#include "tests/fuzz/engine/fuzz_support.h"

namespace {
void WriteBack(const NetMeetingMessage& message, NetMeetingWriter& writer) {
  switch (message.Kind) {
    case kMeetCreate: writer.Create(message.Nonce, message.GameProtocol, message.Version, message.Local); break;
    case kMeetJoin:
      writer.Join(message.Nonce, message.GameProtocol, message.Version, message.CodeText(), message.Local);
      break;
    case kMeetCreated: writer.Created(message.Nonce, message.CodeText()); break;
    case kMeetPeer: writer.Peer(message.Nonce, message.CodeText(), message.Key, message.Public, message.Local); break;
    case kMeetRefused: writer.Refused(message.Nonce, message.Reason, message.Version); break;
    case kMeetPoll: writer.Poll(message.Nonce, message.CodeText()); break;
    case kMeetRelay: writer.Relay(message.Nonce, message.CodeText()); break;
    case kMeetRelaying: writer.Relaying(message.Nonce, message.CodeText()); break;
    case kMeetBye: writer.Bye(message.Nonce, message.CodeText()); break;
    case kMeetProbe: writer.Probe(message.Key, message.Answer); break;
  }
}

class TQuiet : public MeetingServerOutput {
 public:
  // What the server says is always well-formed; what it relays is no meeting packet.
  void Send(const NetAddress&, const uint8_t* data, size_t size) override {
    NetMeetingMessage message;
    if (IsMeetingPacket(data, size)) fuzz::Check(ReadMeetingMessage(data, size, message));
  }
  void Log(const std::string& line) override { fuzz::Check(!line.empty()); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NetMeetingMessage message;
  if (ReadMeetingMessage(data, size, message)) {
    fuzz::Check(message.Version.size() <= kMeetingLongestVersion);
    NetMeetingWriter writer;
    WriteBack(message, writer);
    fuzz::Check(writer.Size() == size && std::memcmp(writer.Data(), data, size) == 0);
  }

  TQuiet output;
  MeetingServer::TLimits limits;
  limits.MaxRooms = 3;
  limits.MaxRelays = 1;
  MeetingServer server(limits, output, 1);
  int64_t now = 0;
  size_t at = 0;
  while (at + 2 <= size) {
    const size_t length = std::min<size_t>(data[at], size - at - 2);
    const uint8_t sender = data[at + 1];
    NetAddress from;
    from.Host = 0x0100007f + (static_cast<uint32_t>(sender & 3) << 24);
    from.Port = static_cast<uint16_t>(40000 + (sender >> 2 & 3));
    server.Received(from, data + at + 2, length, now);
    now += (sender >> 4) * 10000;  // up to 150 s between datagrams: expiries happen too
    server.Tick(now);
    fuzz::Check(server.Rooms() <= limits.MaxRooms && server.RelayedRooms() <= limits.MaxRelays);
    at += 2 + length;
  }
  return 0;
}
