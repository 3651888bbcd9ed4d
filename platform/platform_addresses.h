#pragma once
// The machine's own network addresses, for a host to tell the player who joins, and the local
// networks' broadcast addresses, for finding games there.
#include <string>
#include <vector>

namespace platform {
// Each IPv4 address of an interface that is up, leaving out the loopback ("192.168.1.20"), in the
// order the system lists them, each once.
std::vector<std::string> LocalAddresses();
// The broadcast address of each IPv4 network the machine is on ("192.168.1.255"), leaving out the
// loopback, each once.
std::vector<std::string> LocalBroadcastAddresses();
// The machine's name on the network ("alice-pc"); empty when the system does not say.
std::string MachineName();
}  // namespace platform
