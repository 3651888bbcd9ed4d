#!/usr/bin/env bash
# A real host under attack on 127.0.0.1 (junk datagrams, floods of half-open connections, callers that
# never say hello, malformed packets, another protocol; tests/game/net_attacker.cpp): its memory stays
# flat and its log short, and a real joiner that comes during the attack gets in and plays the same
# match (their checksums agree); both end in order.
source "$(dirname "$0")/lib.sh"

export SDL_AUDIODRIVER=dummy
ATTACKER="$BUILD_DIR/tests/karom_net_attacker"
[ -x "$ATTACKER" ] || fail "no attacker program at $ATTACKER"
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

copy_run_folder
mv "$WORK_DIR/game" "$WORK_DIR/host"
copy_run_folder
mv "$WORK_DIR/game" "$WORK_DIR/join"

HOST_PID= JOIN_PID= ATTACKER_PID=
trap 'for pid in $HOST_PID $JOIN_PID $ATTACKER_PID; do kill -KILL "$pid" 2>/dev/null || true; done
  cleanup; if [ -n "${KAROM_XVFB_PID:-}" ]; then kill "$KAROM_XVFB_PID" 2>/dev/null || true; fi' EXIT

as_host() { KAROM_PID=$HOST_PID LOG_FILE="$WORK_DIR/host/log.txt"; }
as_join() { KAROM_PID=$JOIN_PID LOG_FILE="$WORK_DIR/join/log.txt"; }
resident_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
online_lines() { log_lines | grep -c "^Online:" || true; }

KAROM_PROGRAM="$WORK_DIR/host/karom"
start_karom --host "$port"
HOST_PID=$KAROM_PID
as_host
wait_for_log_line "Online: hosting on UDP port $port"

"$ATTACKER" "$port" 20 >"$WORK_DIR/attacker.txt" 2>&1 &
ATTACKER_PID=$!
# The first silent callers are let go after 3 s; from then on the attack is in full swing.
wait_for_log_line "Online: a caller that did not say hello within 3 s was let go" 20
memory_before=$(resident_kib "$HOST_PID")
lines_before=$(online_lines)
for _ in $(seq 1 50); do sleep 0.1; done  # five more seconds of the attack
kill -0 "$HOST_PID" 2>/dev/null || fail "the host died under the attack"
memory_after=$(resident_kib "$HOST_PID")
lines_after=$(online_lines)
echo "host memory under attack: $memory_before KiB, 5 s later $memory_after KiB; log lines $lines_before, then $lines_after"
[ $((memory_after - memory_before)) -lt 4096 ] || fail "the host's memory grew from $memory_before to $memory_after KiB"
[ $((lines_after - lines_before)) -le 10 ] || fail "the host's log grew by $((lines_after - lines_before)) lines"

# A real joiner, while the attack goes on.
KAROM_PROGRAM="$WORK_DIR/join/karom"
start_karom --join "127.0.0.1:$port"
JOIN_PID=$KAROM_PID
as_join
wait_for_log_line "Online: connected to Karom 1.0.0.0 (protocol 3)" 30
as_host
wait_for_log_line "Online: a player joined" 30
wait "$ATTACKER_PID" || fail "the attacker failed: $(cat "$WORK_DIR/attacker.txt")"
ATTACKER_PID=
cat "$WORK_DIR/attacker.txt"
grep -q "refusals of another protocol: [1-9]" "$WORK_DIR/attacker.txt" || fail "the host never answered the other protocol"

# The match has run for the rest of the attack (checksums once a second); the joiner leaves.
as_join
stop_with_signal TERM
JOIN_PID=
expect_orderly_shutdown
as_host
wait_for_log_line "Online: The other player left the match: the computer plays their side" 20
summary=$(log_lines | grep "^Online: the match ended at step" || true)
[[ "$summary" =~ ([0-9]+)\ checksums\ compared,\ 0\ resynchronisations ]] || fail "the host's summary is \"$summary\""
[ "${BASH_REMATCH[1]}" -ge 2 ] || fail "only ${BASH_REMATCH[1]} checksums were compared"
log_lines | grep -q "states differ" && fail "the two sides went apart"
[ "$(online_lines)" -le 60 ] || fail "the host's log holds $(online_lines) online lines"
stop_with_signal TERM
HOST_PID=
expect_orderly_shutdown
expect_no_errors
echo "PASS"
