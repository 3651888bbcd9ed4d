#!/usr/bin/env bash
# karom --replay FILE --verify on one replay of the corpus and on copies of it made wrong: exit 0 and
# "equal" for the replay itself, 1 for one whose recorded final checksum was changed (its end block's
# CRC made to fit) and for one cut before its end, 2 and the reason for damaged, foreign and missing files.
#   verify_exit_codes.sh KAROM REPLAY
set -uo pipefail
karom=$1 replay=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # CODE TEXT FILE
  local out code
  out=$("$karom" --replay "$3" --verify 2>&1)
  code=$?
  if [ "$code" != "$1" ] || ! grep -qF -- "$2" <<<"$out"; then
    echo "FAIL: $3: exit $code (wanted $1), output:"; echo "$out"; echo "(wanted a line with \"$2\")"
    failures=$((failures + 1))
  else
    echo "ok: $(basename "$3"): exit $code"
  fi
}

expect 0 "Checksum: equal" "$replay"
expect 0 "Checked in" "$replay"

# The end block: 'E', its size, the names, the scores, the checksum, the human sides, the step count, its CRC.
python3 - "$replay" "$work" <<'PY'
import sys, zlib, struct
data = open(sys.argv[1], 'rb').read()
work = sys.argv[2]
end = next(p for p in range(len(data) - 22, 0, -1)
           if data[p] == ord('E') and struct.unpack('<I', data[p + 1:p + 5])[0] == len(data) - p - 9)
fields = bytearray(data[end + 5:-4])
fields[-9] ^= 0xff  # the checksum's lowest byte
open(work + '/differs.karomreplay', 'wb').write(data[:end + 5] + bytes(fields) + struct.pack('<I', zlib.crc32(bytes(fields))))
open(work + '/cut.karomreplay', 'wb').write(data[:end])
open(work + '/header-cut.karomreplay', 'wb').write(data[:20])
damaged = bytearray(data); damaged[len(data) // 2] ^= 0x10
open(work + '/damaged.karomreplay', 'wb').write(bytes(damaged))
open(work + '/other.karomreplay', 'wb').write(b'PNG\x89' + data[4:])
PY
expect 1 "Checksum: differs" "$work/differs.karomreplay"
expect 1 "the file was cut" "$work/cut.karomreplay"
expect 2 "damaged" "$work/header-cut.karomreplay"
expect 2 "damaged" "$work/damaged.karomreplay"
expect 2 "not a replay" "$work/other.karomreplay"
expect 2 "refused" "$work/missing.karomreplay"
out=$("$karom" --verify 2>&1); code=$?
[ "$code" = 2 ] && grep -qF -- "--replay FILE --verify" <<<"$out" || { echo "FAIL: --verify alone: exit $code: $out"; failures=$((failures + 1)); }
exit $((failures > 0))
