// Fuzz target: any bytes as a datagram of games on the local network, a question or an answer. One
// that is read writes back to the same bytes; an answer's texts stay within their limits.
#include <cstring>

#include "game/app_net_discovery.h"
#include "game/app_net_protocol.h"
#include "tests/fuzz/engine/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KANetDiscoveryWriter writer;
  uint16_t protocol = 0;
  if (ReadNetFind(data, size, protocol)) {
    writer.Find(protocol);
    fuzz::Check(writer.Size() == size && std::memcmp(writer.Data(), data, size) == 0);
  }
  KANetFound found;
  if (ReadNetFound(data, size, found)) {
    fuzz::Check(!ReadNetFind(data, size, protocol));
    fuzz::Check(found.Port != 0 && !found.Name.empty() && found.Name.size() <= kNetLongestHostName);
    fuzz::Check(found.Version.size() <= kNetLongestVersion);
    writer.Found(found.Protocol, found.Version, found.Port, found.SeatFree, found.Name);
    fuzz::Check(writer.Size() == size && std::memcmp(writer.Data(), data, size) == 0);
  }
  return 0;
}
