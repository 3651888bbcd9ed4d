#pragma once
// The machine's own network addresses, for a host to tell the player who joins.
#include <string>
#include <vector>

namespace platform {
// Each IPv4 address of an interface that is up, leaving out the loopback ("192.168.1.20"), in the
// order the system lists them, each once.
std::vector<std::string> LocalAddresses();
}  // namespace platform
