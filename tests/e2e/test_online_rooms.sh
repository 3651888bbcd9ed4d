#!/usr/bin/env bash
# Two players meet by room code on the meeting server across real routers (network namespaces and
# nftables masquerading, made here; root only), with the game's own online session in scripted
# headless players (build/tests/karom_net_player):
#   - both behind cone NATs: the path is direct, a 30 s match plays without a checksum mismatch, and
#     stopping the server 8 s into the match changes nothing;
#   - the joiner behind a symmetric NAT: the path is the server's relay and the match plays; stopping
#     the server then leaves the match standing still, and after the 15 s wait the computer takes the
#     other side, as with any lost connection.
set -euo pipefail
source "$(dirname "$0")/netns_lib.sh"
rooms_test_begin karom_rooms "$@"
checksums_compared() { tr -d '\r' <"$1" | sed -n 's/.*the match ended at step [0-9]*; \([0-9]*\) checksums compared.*/\1/p' | tail -1; }

# meet SCENARIO SECONDS: the networks are up; the server, a host in h1 and a joiner in h2.
meet() {
  local scenario=$1 seconds=$2
  SERVER_LOG="$WORK_DIR/server.log" HOST_DIR="$WORK_DIR/$scenario-host" JOIN_DIR="$WORK_DIR/$scenario-join"
  ip netns exec "${NS}pub" "$SERVER" >"$SERVER_LOG" &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  wait_for 10 "the server did not start" has_line "$SERVER_LOG" "listening on UDP port 24681"
  ip netns exec "${NS}h1" "$PLAYER" "$HOST_DIR" "$seconds" --create-room --server "$PUBLIC_ADDRESS" >"$WORK_DIR/$scenario-host.out" &
  HOST_PID=$!
  PIDS+=("$HOST_PID")
  wait_for 15 "no room code on the host's standard output" has_line "$WORK_DIR/$scenario-host.out" "^Room code: "
  local code
  code=$(sed -n 's/^Room code: //p' "$WORK_DIR/$scenario-host.out")
  # Typed in small letters with a stray space: the same room.
  ip netns exec "${NS}h2" "$PLAYER" "$JOIN_DIR" "$seconds" --join-room " ${code,,}" --server "$PUBLIC_ADDRESS" &
  JOIN_PID=$!
  PIDS+=("$JOIN_PID")
  has_line "$SERVER_LOG" "room $code created by 203.0.113.2:" || fail "the server did not see the host's router"
}

stop_server() {
  kill -TERM "$SERVER_PID"
  wait_for 10 "the server did not stop" exited "$SERVER_PID"
}

# --- Cone NATs: direct
netns_public
netns_home 1 cone
netns_home 2 cone
meet cone 30
wait_for 30 "the host found no direct path" has_line "$HOST_DIR/log.txt" "Online: path direct to 203.0.113.3:"
wait_for 10 "the joiner found no direct path" has_line "$JOIN_DIR/log.txt" "Online: path direct to 203.0.113.2:"
has_line "$SERVER_LOG" "relayed between" && fail "a direct match was relayed"
sleep 8
stop_server
wait_for 60 "the host's 30 s match did not end" exited "$HOST_PID"
wait "$HOST_PID" || fail "the host's player failed"
wait_for 20 "the joiner did not end" exited "$JOIN_PID"
has_line "$HOST_DIR/log.txt" "differ" && fail "the match states differed"
has_line "$HOST_DIR/log.txt" "connection is lost" && fail "the direct match lost its connection with the server"
compared=$(checksums_compared "$HOST_DIR/log.txt")
[ "${compared:-0}" -ge 25 ] || fail "only ${compared:-no} checksums were compared in a 30 s match"
echo "cone NATs: direct path, $compared checksums compared, the server stopped 8 s in"
netns_cleanup
PIDS=()

# --- A symmetric NAT: relayed
netns_public
netns_home 1 cone
netns_home 2 symmetric
meet symmetric 120
wait_for 40 "the joiner's match was not relayed" has_line "$JOIN_DIR/log.txt" "Online: path relayed through the meeting server"
wait_for 10 "the host's match was not relayed" has_line "$HOST_DIR/log.txt" "Online: path relayed through the meeting server"
has_line "$SERVER_LOG" "relayed between 203.0.113.2:[0-9]* and 203.0.113.3:" || fail "the server did not log the relay"
sleep 8
has_line "$SERVER_LOG" "sends more than a match needs" && fail "the relay's limits cut a real match's packets"
stop_server
wait_for 15 "the relayed match did not stand still" has_line "$HOST_DIR/log.txt" "waiting up to 15 s for the other player"
wait_for 40 "the computer did not take the other side" has_line "$HOST_DIR/log.txt" "did not come back: the computer plays their side"
wait_for 20 "the host did not end" exited "$HOST_PID"
wait_for 40 "the joiner did not end" exited "$JOIN_PID"
has_line "$JOIN_DIR/log.txt" "did not come back: the computer plays their side" || fail "the joiner's side did not end as a lost connection"
has_line "$HOST_DIR/log.txt" "differ" && fail "the relayed match states differed"
compared=$(checksums_compared "$HOST_DIR/log.txt")
[ "${compared:-0}" -ge 5 ] || fail "only ${compared:-no} checksums were compared over the relay"
echo "symmetric NAT: relayed, $compared checksums compared before the server stopped"
