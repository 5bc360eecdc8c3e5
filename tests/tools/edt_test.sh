#!/usr/bin/env bash
# edt from the shell: round trips, checks, bad files, the content build.
set -uo pipefail
edt="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_status() {  # expected-status description command...
    local want=$1 what=$2
    shift 2
    "$@" >out.txt 2>err.txt
    local got=$?
    [ "$got" -eq "$want" ] || fail "$what: exit $got, wanted $want ($(cat err.txt))"
}

printf '{"cash": 12, "name": "Vava", "list": [1, 2.5, true, null], "inner": {"x": -3}}' >in.json
expect_status 0 "encode" "$edt" encode in.json out.edt
expect_status 0 "decode to stdout" "$edt" decode out.edt
grep -q '"name": "Vava"' out.txt || fail "decoded text lacks the name: $(cat out.txt)"
grep -q '^    "cash": 12' out.txt || fail "decoded text not pretty with 4 spaces"
grep -q 'Vava' out.edt && fail "encoded file holds the text in the clear"
expect_status 0 "decode to a file" "$edt" decode out.edt back.json
expect_status 0 "re-encode" "$edt" encode back.json again.edt
cmp -s <("$edt" decode again.edt) <("$edt" decode out.edt) || fail "round trip changed the data"

# Another key.
expect_status 0 "encode with a key" "$edt" encode --key "another-key" in.json keyed.edt
expect_status 1 "decode with the wrong key" "$edt" decode keyed.edt
grep -q "checksum mismatch" err.txt || fail "wrong key not reported as checksum mismatch: $(cat err.txt)"
expect_status 0 "decode with the right key" "$edt" decode --key another-key keyed.edt
expect_status 2 "empty key" "$edt" encode --key "" in.json x.edt

# Bad input.
printf '{\n  "a": 1,\n  "b" 2\n}' >bad.json
expect_status 1 "encode bad JSON" "$edt" encode bad.json bad.edt
grep -q "bad.json:3:7" err.txt || fail "no line and column: $(cat err.txt)"
[ -e bad.edt ] && fail "bad JSON produced an output file"
cp out.edt flipped.edt && printf '\x00' | dd of=flipped.edt bs=1 seek=9 conv=notrunc status=none
expect_status 1 "decode a changed byte" "$edt" decode flipped.edt
grep -q "checksum mismatch" err.txt || fail "changed byte: $(cat err.txt)"
printf 'ab' >short.edt
expect_status 1 "decode a short file" "$edt" decode short.edt
# A valid checksum over text that is not JSON.
python3 - <<'PY' 2>/dev/null || printf '' >notjson.edt
text = b"[1,"
key = b"0123456789abcdef"
c = 0
for b in text:
    c = ((c << 4) | (c >> 28)) & 0xFFFFFFFF ^ b
open("notjson.edt", "wb").write(c.to_bytes(4, "little") + bytes(t ^ key[i % len(key)] for i, t in enumerate(text)))
PY
if [ -s notjson.edt ]; then
    expect_status 1 "decode text that is not JSON" "$edt" decode --key 0123456789abcdef notjson.edt
    grep -q "not JSON" err.txt || fail "not JSON not reported: $(cat err.txt)"
fi

# check: every file, each bad one named with its reason.
expect_status 0 "check good files" "$edt" check out.edt in.json back.json
expect_status 1 "check bad files" "$edt" check out.edt flipped.edt bad.json missing.edt
grep -q "flipped.edt: checksum mismatch" err.txt || fail "check: flipped not named"
grep -q "bad.json: not JSON" err.txt || fail "check: bad.json not named"
grep -q "missing.edt: cannot read" err.txt || fail "check: missing not named"
grep -q "out.edt" err.txt && fail "check: a good file reported"

# build: NAME.edt.json becomes NAME.edt, the rest is copied.
mkdir -p src/Proto src/Maps
cp in.json src/index.edt.json
printf '{"hp": 2}' >src/Proto/devil.edt.json
printf '{"plain": true}' >src/batches.json
printf '<map/>' >src/Maps/level1.tmx
expect_status 0 "build" "$edt" build src dist
for f in dist/index.edt dist/Proto/devil.edt dist/batches.json dist/Maps/level1.tmx; do
    [ -f "$f" ] || fail "build did not produce $f"
done
[ -e dist/index.edt.json ] && fail "build copied the encoded source too"
cmp -s src/Maps/level1.tmx dist/Maps/level1.tmx || fail "build changed a copied file"
expect_status 0 "check the built tree" "$edt" check dist/index.edt dist/Proto/devil.edt dist/batches.json
printf '{' >src/broken.edt.json
expect_status 1 "build with a bad source" "$edt" build src dist2
grep -q "broken.edt.json:1:2" err.txt || fail "build: bad source not reported with its place: $(cat err.txt)"
expect_status 1 "build into its own source" "$edt" build src src/out

# A link or a pipe as the output (as /dev/stdout is) is written through, not replaced.
printf 'old' >linked.json && ln -s linked.json link.json
expect_status 0 "decode through a link" "$edt" decode out.edt link.json
[ -L link.json ] || fail "the link was replaced"
grep -q '"name": "Vava"' linked.json || fail "nothing written through the link"
mkfifo pipe.json
cat pipe.json >piped.txt &
reader=$!
expect_status 0 "decode into a pipe" "$edt" decode out.edt pipe.json
wait "$reader"
[ -p pipe.json ] || fail "the pipe was replaced"
grep -q '"name": "Vava"' piped.txt || fail "nothing written into the pipe"

expect_status 0 "help" "$edt" --help
grep -q "edt build" out.txt || fail "help does not document build"
expect_status 2 "unknown command" "$edt" frobnicate

[ "$failures" -eq 0 ] && echo "edt: all passed"
exit $((failures > 0))
