#!/usr/bin/env bash
# Hostile clients against the meeting server, across real networks made here (root only): for 30 s an
# attacker with 40 addresses on the public side sends random datagrams, damaged meeting packets, floods
# of room requests and guessed codes. The server stays up, its memory stays flat, no code is guessed,
# and two real players behind their routers still meet by code and play meanwhile.
set -euo pipefail
source "$(dirname "$0")/netns_lib.sh"
rooms_test_begin karom_rooms_attacks "$@"
command -v python3 >/dev/null || { echo "SKIP: python3 is missing" >&2; exit 77; }
ROOMS_LOG_LINES=40
resident_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

netns_public
netns_home 1 cone
netns_home 2 cone
# The attacker: a machine on the public side with 40 addresses.
netns_add atk
ip -n "${NS}atk" link add wan type veth peer name patk netns "${NS}pub"
ip -n "${NS}pub" link set patk master br0 up
for i in $(seq 100 139); do ip -n "${NS}atk" addr add "203.0.113.$i/24" dev wan; done
ip -n "${NS}atk" link set wan up

SERVER_LOG="$WORK_DIR/server.log"
ip netns exec "${NS}pub" "$SERVER" --max-rooms 200 >"$SERVER_LOG" &
SERVER_PID=$!
PIDS+=("$SERVER_PID")
wait_for 10 "the server did not start" has_line "$SERVER_LOG" "listening on UDP port 24681"
rss_start=$(resident_kib "$SERVER_PID")

ip netns exec "${NS}atk" python3 - "$PUBLIC_ADDRESS" 30 >"$WORK_DIR/attacker.txt" 2>&1 <<'PY' &
import random, socket, struct, sys, time
server = (sys.argv[1], 24681)
end = time.time() + float(sys.argv[2])
alphabet = b"23456789ABCDEFGHJKMNPQRSTUVWXYZ"
rng = random.Random(29)
sockets = []
for i in range(100, 140):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("203.0.113.%d" % i, 0))
    s.setblocking(False)
    sockets.append(s)
def meeting(kind, body):
    return b"KM\x01" + bytes([kind]) + body
sent = guesses = peers = 0
while time.time() < end:
    for s in sockets:
        choice = rng.randrange(6)
        nonce = struct.pack("<QH", rng.getrandbits(64), 2)
        if choice == 0:
            packet = bytes(rng.getrandbits(8) for _ in range(rng.randrange(120)))
        elif choice == 1:
            packet = meeting(rng.randrange(256), bytes(rng.getrandbits(8) for _ in range(rng.randrange(80))))
        elif choice == 2:
            packet = meeting(1, nonce + b"\x07" + b"1.0.0.0" + bytes(6))
        elif choice == 3:
            code = bytes(rng.choice(alphabet) for _ in range(5))
            packet = meeting(2, nonce + b"\x07" + b"1.0.0.0" + code + bytes(6))
            guesses += 1
        elif choice == 4:
            packet = meeting(6, nonce[:8] + b"ABCDE")
        else:
            packet = b"KM\x09\x01" + bytes(20)
        try:
            s.sendto(packet, server)
            sent += 1
        except OSError:
            pass
        try:
            while True:
                answer = s.recv(2048)
                peers += len(answer) > 3 and answer[3] == 4
        except OSError:
            pass
    time.sleep(0.01)
print("sent %d datagrams, %d guessed codes, %d rooms found" % (sent, guesses, peers))
PY
ATTACKER_PID=$!
PIDS+=("$ATTACKER_PID")
sleep 5

# The real players meet during the attack.
ip netns exec "${NS}h1" "$PLAYER" "$WORK_DIR/host" 10 --create-room --server "$PUBLIC_ADDRESS" >"$WORK_DIR/host.out" &
HOST_PID=$!
PIDS+=("$HOST_PID")
wait_for 20 "no room code for the real host during the attack" has_line "$WORK_DIR/host.out" "^Room code: "
code=$(sed -n 's/^Room code: //p' "$WORK_DIR/host.out")
ip netns exec "${NS}h2" "$PLAYER" "$WORK_DIR/join" 10 --join-room "$code" --server "$PUBLIC_ADDRESS" &
JOIN_PID=$!
PIDS+=("$JOIN_PID")
wait_for 30 "the real players did not meet during the attack" has_line "$WORK_DIR/host/log.txt" "Online: path "
wait_for 40 "the real match did not end" exited "$HOST_PID"
wait "$HOST_PID" || fail "the real host played no match"

wait_for 40 "the attacker did not end" exited "$ATTACKER_PID"
kill -0 "$SERVER_PID" 2>/dev/null || fail "the server died"
rss_end=$(resident_kib "$SERVER_PID")
grep -q "rooms found" "$WORK_DIR/attacker.txt" || fail "the attacker did not finish: $(cat "$WORK_DIR/attacker.txt")"
grep -q " 0 rooms found" "$WORK_DIR/attacker.txt" || fail "the attacker found a room by guessing"
has_line "$SERVER_LOG" "too many requests from this address" || fail "the guesser was not refused"
[ $((rss_end - rss_start)) -lt 8192 ] || fail "the server's memory grew from $rss_start KiB to $rss_end KiB"
[ "$(wc -l <"$SERVER_LOG")" -lt 2000 ] || fail "the server's log grew to $(wc -l <"$SERVER_LOG") lines"
echo "$(cat "$WORK_DIR/attacker.txt"); server memory $rss_start -> $rss_end KiB, $(wc -l <"$SERVER_LOG") log lines"
