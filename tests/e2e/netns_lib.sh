# Networks made by a test, in network namespaces (root only): a "public" bridge with the meeting
# server on it, and home networks behind routers that translate addresses with nftables, as home
# routers do. Nothing leaves the namespaces the test made; every name carries this run's prefix, and
# the namespaces go when the test ends.
#
#   netns_public                 the namespace "${NS}pub", bridge 203.0.113.1/24 (the server's address)
#   netns_home INDEX NAT         a router "${NS}r$INDEX" (203.0.113.(1+INDEX) outside, 10.INDEX.0.1 inside)
#                                and a player "${NS}h$INDEX" at 10.INDEX.0.2 behind it; NAT is "cone"
#                                (one public port per socket: nftables keeps the socket's port) or
#                                "symmetric" (a new random port for each destination); like a home
#                                router it drops what comes in from outside unasked (no conntrack entry
#                                is kept for it, so it does not take the port of a later answer)
#   in_ns NAME COMMAND...        runs a command in "${NS}NAME" (in the background, use
#                                `ip netns exec "${NS}NAME"` itself, so that $! is the program)
#
# A test of rooms on these networks starts with `rooms_test_begin WORK_NAME "$@"`: it skips (77) where
# namespaces cannot be made, sets RUN_DIR and BUILD_DIR from the test's arguments, SERVER (karom-server)
# and PLAYER (the scripted headless player), makes the work folder WORK_DIR, and when the test ends
# kills the programs whose ids the test adds to PIDS and removes its namespaces and work folder. Then:
#   fail MESSAGE                 fails the test, showing the server's log, the work folder's *.txt and
#                                each player's log (their last ROOMS_LOG_LINES lines when that is set)
#   wait_for SECONDS WHAT COMMAND...   until the command succeeds, or fails the test
#   has_line FILE PATTERN, exited PID
NS="k$$"
NETNS_MADE=()
PUBLIC_ADDRESS=203.0.113.1

netns_cleanup() {
  local name
  for name in "${NETNS_MADE[@]}"; do
    ip netns pids "$name" 2>/dev/null | xargs -r kill -KILL 2>/dev/null || true
    ip netns del "$name" 2>/dev/null || true
  done
  NETNS_MADE=()
}

netns_require() {
  if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null || ! command -v nft >/dev/null; then
    echo "SKIP: network namespaces need root, iproute2 and nftables (scripts/setup.sh installs them)" >&2
    exit 77
  fi
}

netns_add() {
  ip netns add "$NS$1"
  NETNS_MADE+=("$NS$1")
  ip -n "$NS$1" link set lo up
}

in_ns() {
  local name=$1
  shift
  ip netns exec "$NS$name" "$@"
}

netns_public() {
  netns_add pub
  ip -n "${NS}pub" link add br0 type bridge
  ip -n "${NS}pub" addr add "$PUBLIC_ADDRESS/24" dev br0
  ip -n "${NS}pub" link set br0 up
}

netns_home() {
  local index=$1 nat=$2 router="r$1" player="h$1"
  netns_add "$router"
  netns_add "$player"
  ip -n "$NS$router" link add wan type veth peer name "p$index" netns "${NS}pub"
  ip -n "${NS}pub" link set "p$index" master br0 up
  ip -n "$NS$router" addr add "203.0.113.$((1 + index))/24" dev wan
  ip -n "$NS$router" link set wan up
  ip -n "$NS$router" link add lan type veth peer name eth0 netns "$NS$player"
  ip -n "$NS$router" addr add "10.$index.0.1/24" dev lan
  ip -n "$NS$router" link set lan up
  ip -n "$NS$player" addr add "10.$index.0.2/24" dev eth0
  ip -n "$NS$player" link set eth0 up
  ip -n "$NS$player" route add default via "10.$index.0.1"
  in_ns "$router" sysctl -qw net.ipv4.ip_forward=1
  local masquerade="masquerade"
  [ "$nat" = symmetric ] && masquerade="masquerade random"
  in_ns "$router" nft -f - <<NFT
table ip nat {
  chain postrouting {
    type nat hook postrouting priority srcnat; policy accept;
    oifname "wan" $masquerade
  }
}
table ip filter {
  chain input {
    type filter hook input priority filter; policy accept;
    iifname "wan" ct state new drop
  }
  chain forward {
    type filter hook forward priority filter; policy accept;
    iifname "wan" ct state new drop
  }
}
NFT
}

rooms_test_begin() {
  local work_name=$1
  shift
  netns_require
  RUN_DIR=$(realpath "$1")
  BUILD_DIR=$(realpath "$2")
  SERVER="$RUN_DIR/karom-server"
  PLAYER="$BUILD_DIR/tests/karom_net_player"
  WORK_DIR=$(mktemp -d "${TMPDIR:-/tmp}/$work_name.XXXXXX")
  PIDS=()
  trap rooms_test_end EXIT
}

rooms_test_end() {
  local pid
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  netns_cleanup
  rm -rf "$WORK_DIR"
}

fail() {
  echo "FAIL: $*" >&2
  local file
  for file in "$WORK_DIR"/server.log "$WORK_DIR"/*.txt "$WORK_DIR"/*/log.txt; do
    [ -f "$file" ] && { echo "--- $file" >&2; tr -d '\r' <"$file" | tail -n "${ROOMS_LOG_LINES:-+1}" >&2; }
  done
  exit 1
}

wait_for() {
  local seconds=$1 what=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $end ] || fail "$what (waited ${seconds} s)"
    sleep 0.2
  done
}

has_line() { [ -f "$1" ] && grep -q -- "$2" "$1"; }
exited() { ! kill -0 "$1" 2>/dev/null; }
