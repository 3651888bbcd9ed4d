/*
 * Reads and writes the online packets. ReadNetMessage checks the three-byte header and reads the
 * fields that the kind byte calls for. Range checks call Fail and reading goes on, so the one
 * Good() at the end rejects the packet whole. Each KANetWriter method starts with Begin, which
 * clears the reused buffer and writes the same header, then appends fields in exactly the order
 * the reader takes them.
 */
#include "game/app_net_protocol.h"

#include "net/net_link.h"

namespace {
constexpr uint8_t kMark[2] = {'K', 'R'};

// A step number: never negative.
int32_t ReadStep(NetPacketReader& reader) {
  const int32_t step = reader.Get<int32_t>();
  // A value out of range marks the reader failed but is still returned; the caller reads on, and
  // ReadNetMessage's final Good() rejects the packet. The range is 0 to kNetLastStep inclusive.
  if (step < 0 || step > kNetLastStep) reader.Fail();
  return step;
}

// Length-prefixed bytes that end the packet exactly.
const uint8_t* ReadRest(NetPacketReader& reader, size_t& length) {
  length = reader.Get<uint32_t>();
  // The length must cover everything left, so the state is always the last field and no byte may
  // trail it: if 100 bytes follow the length, only 100 is accepted. An empty state is refused too.
  if (length == 0 || length != reader.Left()) {
    reader.Fail();
    length = 0;
    return nullptr;
  }
  return reader.Bytes(length);
}

void ReadInputs(NetPacketReader& reader, KANetMessage& message) {
  message.Ack = reader.Get<int32_t>();
  // Ack may be -1, one below the first step, meaning nothing is confirmed yet.
  if (message.Ack < -1 || message.Ack > kNetLastStep) reader.Fail();
  message.Step = ReadStep(reader);
  message.First = ReadStep(reader);
  message.Count = reader.Get<uint8_t>();
  // Returning before the loop keeps a count above kNetMostInputs from writing past the end of
  // Drives.
  if (message.Count > kNetMostInputs) {
    reader.Fail();
    return;
  }
  for (int32_t i = 0; i < message.Count; ++i) message.Drives[i] = reader.Get<int8_t>();
}
}  // namespace

bool ReadNetMessage(const uint8_t* data, size_t size, KANetMessage& message) {
  if (data == nullptr || size < 3 || size > NetLink::kLargestPacket || data[0] != kMark[0] || data[1] != kMark[1]) {
    return false;
  }
  NetPacketReader reader(data + 3, size - 3);
  // Reset first, so no field of an earlier message survives: a Welcome leaves Rules, Token and
  // State at zero.
  message = KANetMessage{};
  // Any byte is cast; a value that is no KANetKind falls to the default case and is rejected.
  message.Kind = static_cast<KANetKind>(data[2]);
  switch (message.Kind) {
    case kNetHello:
      message.Protocol = reader.Get<uint16_t>();
      message.Version = reader.Text(kNetLongestVersion);
      message.Rules = reader.Get<uint32_t>();
      break;
    case kNetRejoin:
      message.Protocol = reader.Get<uint16_t>();
      message.Version = reader.Text(kNetLongestVersion);
      message.Rules = reader.Get<uint32_t>();
      message.Token = reader.Get<uint64_t>();
      break;
    case kNetWelcome:
      message.Protocol = reader.Get<uint16_t>();
      message.Version = reader.Text(kNetLongestVersion);
      break;
    case kNetRefuse:
      message.Reason = reader.Get<uint8_t>();
      if (message.Reason < kRefuseVersion || message.Reason > kRefuseSeat) reader.Fail();
      message.Protocol = reader.Get<uint16_t>();
      message.Version = reader.Text(kNetLongestVersion);
      break;
    case kNetStart:
      message.Step = ReadStep(reader);
      message.Token = reader.Get<uint64_t>();
      message.State = ReadRest(reader, message.StateSize);
      break;
    case kNetResync:
      message.Step = ReadStep(reader);
      message.State = ReadRest(reader, message.StateSize);
      break;
    case kNetInputs:
      ReadInputs(reader, message);
      break;
    case kNetChecksum:
      message.Step = ReadStep(reader);
      message.Checksum = reader.Get<uint32_t>();
      break;
    case kNetLeave:
      break;
    default:
      return false;
  }
  return reader.Good();
}

void KANetWriter::Begin(KANetKind kind) {
  packet_.Clear();
  packet_.Bytes(kMark, sizeof kMark);
  packet_.Put<uint8_t>(kind);
}

void KANetWriter::Hello(uint16_t protocol, std::string_view version, uint32_t rules) {
  Begin(kNetHello);
  packet_.Put(protocol);
  packet_.Text(version, kNetLongestVersion);
  packet_.Put(rules);
}

void KANetWriter::Welcome(uint16_t protocol, std::string_view version) {
  Begin(kNetWelcome);
  packet_.Put(protocol);
  packet_.Text(version, kNetLongestVersion);
}

void KANetWriter::Refuse(uint8_t reason, uint16_t protocol, std::string_view version) {
  Begin(kNetRefuse);
  packet_.Put(reason);
  packet_.Put(protocol);
  packet_.Text(version, kNetLongestVersion);
}

void KANetWriter::Rejoin(uint16_t protocol, std::string_view version, uint32_t rules, uint64_t token) {
  Begin(kNetRejoin);
  packet_.Put(protocol);
  packet_.Text(version, kNetLongestVersion);
  packet_.Put(rules);
  packet_.Put(token);
}

void KANetWriter::Start(int32_t step, uint64_t token, const uint8_t* state, size_t stateSize) {
  Begin(kNetStart);
  packet_.Put(step);
  packet_.Put(token);
  // The u32 length goes first, as ReadRest wants it to equal all bytes that follow; the state must
  // therefore be written last.
  packet_.Put(static_cast<uint32_t>(stateSize));
  packet_.Bytes(state, stateSize);
}

void KANetWriter::Inputs(int32_t ack, int32_t step, int32_t first, const int8_t* drives, int32_t count) {
  Begin(kNetInputs);
  packet_.Put(ack);
  packet_.Put(step);
  packet_.Put(first);
  packet_.Put(static_cast<uint8_t>(count));
  packet_.Bytes(drives, static_cast<size_t>(count));
}

void KANetWriter::Checksum(int32_t step, uint32_t checksum) {
  Begin(kNetChecksum);
  packet_.Put(step);
  packet_.Put(checksum);
}

void KANetWriter::Resync(int32_t step, const uint8_t* state, size_t stateSize) {
  Begin(kNetResync);
  packet_.Put(step);
  packet_.Put(static_cast<uint32_t>(stateSize));
  packet_.Bytes(state, stateSize);
}

void KANetWriter::Leave() { Begin(kNetLeave); }
