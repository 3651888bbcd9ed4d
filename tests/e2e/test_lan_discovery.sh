#!/usr/bin/env bash
# Games on the local network, on a network the test makes: three network namespaces on one bridge (in
# a fourth), each machine with a name of its own. One machine hosts; the two others open "Play Online"
# and both list the host's game by its name and address without typing anything; one chooses it with
# the keys and plays; the other's list stops offering the game, which now has both its players.
# Needs root for the namespaces (as CI runs); skipped (77) without.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null; then
  echo "SKIP: network namespaces need root and iproute2"
  exit 77
fi

prefix="karom-lan-$$"
BRIDGE_NS="$prefix-bridge"
NAMESPACES=()
HOST_PID= A_PID= B_PID=
finish() {
  for pid in $HOST_PID $A_PID $B_PID; do kill -KILL "$pid" 2>/dev/null || true; done
  for ns in "${NAMESPACES[@]}"; do ip netns delete "$ns" 2>/dev/null || true; done
  cleanup
  if [ -n "${KAROM_XVFB_PID:-}" ]; then kill "$KAROM_XVFB_PID" 2>/dev/null || true; fi
}
trap finish EXIT

# The bridge lives in a namespace of its own; each machine's eth0 is one end of a veth pair whose
# other end is a port of the bridge. Nothing is connected to the machine running the test.
ip netns add "$BRIDGE_NS" && NAMESPACES+=("$BRIDGE_NS")
ip -n "$BRIDGE_NS" link add br0 type bridge
ip -n "$BRIDGE_NS" link set br0 up
machine=0
for name in host a b; do
  machine=$((machine + 1))
  ns="$prefix-$name"
  ip netns add "$ns" && NAMESPACES+=("$ns")
  ip -n "$ns" link set lo up
  ip -n "$ns" link add eth0 type veth peer name port$machine netns "$BRIDGE_NS"
  ip -n "$BRIDGE_NS" link set port$machine master br0 up
  ip -n "$ns" addr add "10.29.0.$machine/24" brd + dev eth0
  ip -n "$ns" link set eth0 up
done

for name in host a b; do
  copy_run_folder
  mv "$WORK_DIR/game" "$WORK_DIR/$name"
done

# Starts the program of machine $1 (namespace and folder) under the machine name $2.
start_machine() {
  local name=$1 machine_name=$2
  shift 2
  KAROM_PROGRAM="$WORK_DIR/$name/karom"
  KAROM_LAUNCH=(ip netns exec "$prefix-$name" unshare --uts sh -c "hostname $machine_name && exec env --default-signal=INT \"\$0\" \"\$@\"")
  LOG_FILE="$WORK_DIR/$name/log.txt"
  start_karom "$@"
}
as_machine() {
  case $1 in
    host) KAROM_PID=$HOST_PID KAROM_WINDOW=$HOST_WINDOW ;;
    a) KAROM_PID=$A_PID KAROM_WINDOW=$A_WINDOW ;;
    b) KAROM_PID=$B_PID KAROM_WINDOW=$B_WINDOW ;;
  esac
  LOG_FILE="$WORK_DIR/$1/log.txt"
}

start_machine host alice-pc --host
HOST_PID=$KAROM_PID
wait_for_log_line "Online: hosting on UDP port 24680"
wait_for_log_line "Online: the game is offered on the local network (UDP port 24682)"
find_window
HOST_WINDOW=$KAROM_WINDOW
xdotool windowmove "$HOST_WINDOW" 0 0

start_machine a bob-pc
A_PID=$KAROM_PID
find_window
A_WINDOW=$KAROM_WINDOW
xdotool windowmove "$A_WINDOW" 640 0
start_machine b carol-pc
B_PID=$KAROM_PID
find_window
B_WINDOW=$KAROM_WINDOW
xdotool windowmove "$B_WINDOW" 0 500

found="Online: found a game on the local network: alice-pc at 10.29.0.1:24680"
# "Play Online" is the fourth entry of the main menu.
for name in a b; do
  as_machine "$name"
  wait_for_screen "${name}_menu" "the main menu" menu_shown
  for _ in 1 2 3; do press_key Down; done
  wait_for_screen "${name}_cursor" "the cursor on Play Online" menu_with_cursor_at 3
  press_key Return
  wait_for_log_line "$found" 30
done

# The game's entry is the third on the list: host, join by address, the game found, back; "Back" stands
# a row lower (y 395) while the game is listed.
lan_game_listed() { [ "$(ink_count "$1" 240 385 80 20)" -gt 30 ]; }
lan_game_gone() { ! lan_game_listed "$1"; }
as_machine b
wait_for_screen b_list "alice-pc's game on the list" lan_game_listed

as_machine a
press_key Down
press_key Down
press_key Return
wait_for_log_line "Online: joining 10.29.0.1:24680" 20
as_machine host
wait_for_log_line "Online: a player joined" 30
as_machine a
# a logs its connection on its own time, after or before the host's line.
for _ in $(seq 1 100); do log_lines | grep -q "^Online: connected to Karom " && break; sleep 0.1; done
log_lines | grep -q "^Online: connected to Karom " || fail "a did not connect to the host"

as_machine b
wait_for_log_line "Online: the game of alice-pc at 10.29.0.1:24680 is no longer offered: it has both its players" 30
wait_for_screen b_list_after "the list without the game" lan_game_gone
log_lines | grep -q "^Online: found a game on the local network: alice-pc" || fail "b lost its first line"
[ "$(log_lines | grep -c "^Online: found a game on the local network")" -eq 1 ] ||
  fail "the full game was offered again"

for name in b a host; do
  as_machine "$name"
  stop_with_signal TERM
  case $name in host) HOST_PID= ;; a) A_PID= ;; b) B_PID= ;; esac
  expect_orderly_shutdown
  expect_no_errors
done
echo "PASS"
