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

# Hostile source trees. Each row: a name, what to add to a fresh tree (run inside it), the exit
# status wanted, and a pattern its messages must hold. Nothing may be written outside the output.
root_reads_all() { [ "$(id -u)" -eq 0 ]; }
# Root reads any folder; without the two override capabilities it obeys the mode as anyone does.
as_reader() {
    if root_reads_all; then setpriv --bounding-set -dac_override,-dac_read_search -- "$@"; else "$@"; fi
}
mkdir -p probe && chmod 000 probe
if as_reader ls probe >/dev/null 2>&1; then unreadable=""; else unreadable=yes; fi
chmod 755 probe
deep_tree() {  # a folder path longer than the system lets anyone open
    local d=deep n
    n=$(printf 'n%.0s' $(seq 240))
    for _ in $(seq 20); do d="$d/$n"; done
    mkdir -p "$d"
}
noise() { perl -e 'srand(7); print map { chr(int(rand(256))) } 1 .. $ARGV[0]' "$1"; }
halve() { head -c $(($(stat -c %s "$1") / 2)) "$1" >"$1.half" && mv "$1.half" "$1"; }
flip() {  # inverts 16 bytes from the middle on (from byte $2 when given)
    perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; my $at = $ARGV[1] // int((-s $f) / 2); seek($f, $at, 0);
             read($f, my $b, 16); seek($f, $at, 0); print $f ($b ^ ("\xff" x length $b)); close $f' "$@"
}
build_rows=(
    "fifo|mkfifo pipe.json|1|pipe.json: not a regular file: refused"
    "device|mknod zero c 1 5|1|zero: not a regular file: refused"
    "link loop|ln -s loop loop|1|loop: link loop: refused"
    "folder link loop|ln -s .. sub/up|1|sub/up: link loop: refused"
    "link escaping the tree|ln -s ../outside/v.edt.json x.edt.json|1|x.edt.json: link leads outside the source tree: refused"
    "folder link escaping|ln -s ../../outside sub/out|1|sub/out: link leads outside the source tree: refused"
    "broken link|ln -s nothing gone.json|1|gone.json: broken link: refused"
    "link to a file inside|ln -s sub/inner.edt.json alias.edt.json|0|"
    "link to a folder inside|ln -s sub subalias|0|"
    "unreadable folder|mkdir locked && chmod 000 locked|1|locked: cannot read: Permission denied"
    "overlong name|deep_tree|1|File name too long"
    "empty|: >empty.edt.json|1|empty.edt.json:1:1: not JSON"
    "truncated|cp sub/inner.edt.json cut.edt.json && halve cut.edt.json|1|cut.edt.json:1:.*not JSON"
    "noise|noise 4096 >noise.edt.json|1|noise.edt.json:1:1: not JSON"
)
for row in "${build_rows[@]}"; do
    IFS='|' read -r what setup want pattern <<<"$row"
    rm -rf hs && mkdir -p hs/src/sub hs/outside
    printf '{"v": 1}' >hs/outside/v.edt.json
    printf '{"inner": 2}' >hs/src/sub/inner.edt.json
    if ! (cd hs/src && eval "$setup") 2>/dev/null; then
        echo "skipped: build row \"$what\": cannot make it here"
        continue
    fi
    runner=(timeout 60)
    if [ "$what" = "unreadable folder" ]; then
        [ -n "$unreadable" ] || { echo "skipped: build row \"$what\": no way to deny this user a folder"; continue; }
        runner=(as_reader timeout 60)
    fi
    expect_status "$want" "build: $what" "${runner[@]}" "$edt" build hs/src hs/dist
    [ -z "$pattern" ] || grep -q -- "$pattern" err.txt || fail "build: $what: no \"$pattern\" in: $(cat err.txt)"
    [ -f hs/dist/sub/inner.edt ] || fail "build: $what: the good file was not built"
    [ "$(find hs/outside | wc -l)" -eq 2 ] || fail "build: $what: wrote outside the output: $(find hs/outside)"
    [ "$(ls hs)" = "$(printf 'dist\noutside\nsrc')" ] || fail "build: $what: wrote beside the output: $(ls hs)"
    [ -z "$(find hs/dist -type l)" ] || fail "build: $what: the output holds a link"
    chmod -R u+rwx hs/src 2>/dev/null
done
# A link inside the tree is copied under its own name.
rm -rf hs && mkdir -p hs/src/sub && printf '{"inner": 2}' >hs/src/sub/inner.edt.json
ln -s sub/inner.edt.json hs/src/alias.edt.json && ln -s sub hs/src/subalias
expect_status 0 "build: links inside" "$edt" build hs/src hs/dist
cmp -s hs/dist/alias.edt hs/dist/sub/inner.edt || fail "build: a linked file is not built under its own name"
cmp -s hs/dist/subalias/inner.edt hs/dist/sub/inner.edt || fail "build: a linked folder is not built under its own name"
# An output folder that is a link is not written through.
rm -rf hs && mkdir -p hs/src/sub hs/dist hs/outside && printf '{"inner": 2}' >hs/src/sub/inner.edt.json
ln -s ../outside hs/dist/sub
expect_status 1 "build: output folder is a link" "$edt" build hs/src hs/dist
[ -z "$(ls hs/outside)" ] || fail "build: wrote through a linked output folder"
grep -q "an output folder is a link: refused" err.txt || fail "build: linked output folder not said: $(cat err.txt)"
rm -rf hs

# lint: the built demo pack is clean; hostile entries and corrupt files in a copy are each reported.
pack="$(dirname "$edt")/../content"
if [ ! -f "$pack/Data/index.edt" ]; then
    echo "skipped: lint rows: no built demo pack at $pack"
else
    expect_status 0 "lint the demo pack" timeout 120 "$edt" lint "$pack"
    grep -q "no problems" out.txt || fail "lint: the demo pack: $(cat out.txt)"
    rm -rf lp && cp -r "$pack" lp
    lint_rows=(
        "fifo|rm Sounds/jump.wav && mkfifo Sounds/jump.wav|Sounds/jump.wav: a FIFO, not a regular file"
        "device|rm Sounds/coin.wav && mknod Sounds/coin.wav c 1 5|Sounds/coin.wav: a device, not a regular file"
        "link loop|ln -s loop.tmx Maps/loop.tmx|Maps/loop.tmx: link loop"
        "link escaping the tree|rm UI/ui.png && ln -s /etc/passwd UI/ui.png|UI/ui.png: link leads outside the tree"
        "unreadable folder|chmod 000 Maps|Maps: cannot read: Permission denied"
        "overlong name|deep_tree|deep/.*: File name too long"
    )
    for row in "${lint_rows[@]}"; do
        IFS='|' read -r what setup pattern <<<"$row"
        if ! (cd lp && eval "$setup") 2>/dev/null; then
            echo "skipped: lint row \"$what\": cannot make it here"
            rm -rf lp && cp -r "$pack" lp
            continue
        fi
        runner=(timeout 120)
        if [ "$what" = "unreadable folder" ]; then
            if [ -n "$unreadable" ]; then runner=(as_reader timeout 120); else
                echo "skipped: lint row \"$what\": no way to deny this user a folder"
                pattern=""
            fi
        fi
        [ -z "$pattern" ] && { chmod -R u+rwx lp; rm -rf lp && cp -r "$pack" lp; continue; }
        expect_status 1 "lint: $what" "${runner[@]}" "$edt" lint lp
        grep -q -- "^$pattern" out.txt || fail "lint: $what: no \"$pattern\" in: $(cat out.txt err.txt)"
        grep -q "^lint: [0-9]* problem" out.txt || fail "lint: $what: did not go on to the end: $(cat out.txt)"
        chmod -R u+rwx lp && rm -rf lp && cp -r "$pack" lp
    done
    long=$(printf 'x%.0s' $(seq 5000))
    expect_status 1 "lint: overlong folder name" "$edt" lint "$long"
    grep -q "File name too long" out.txt || fail "lint: overlong folder name: $(cat out.txt err.txt)"

    # Each kind of pack file, corrupted four ways: lint fails and names the file.
    pack_files=(UI/ui.png Maps/babyland-tiles.png Sounds/jump.wav Sounds/babyland.ogg UI/ui.plist fx/mobdying.plist
        Maps/lev1.tmx Maps/babyland-tiles.tsx Character/Vava.atlas Character/Vava.json UI/batches.json
        BG/babyland/meadow/details.txt Data/images.edt Data/prototypes/walker.edt)
    for f in "${pack_files[@]}"; do
        [ -f "lp/$f" ] || { fail "lint: the demo pack has no $f"; continue; }
        for how in empty halve flip noise; do
            cp "$pack/$f" "lp/$f"
            case $how in
                empty) : >"lp/$f" ;;
                halve) halve "lp/$f" ;;
                # Raw samples carry no checksum: a flip in them is no error any reader can see.
                flip) if [[ $f == *.wav ]]; then flip "lp/$f" 20; else flip "lp/$f"; fi ;;
                noise) noise 65536 >"lp/$f" ;;
            esac
            expect_status 1 "lint: $f $how" timeout 120 "$edt" lint lp
            grep -q "$(basename "$f")" out.txt || fail "lint: $f $how: the file is not named: $(head -5 out.txt)"
        done
        cp "$pack/$f" "lp/$f"
    done
    rm -rf lp
fi

expect_status 0 "help" "$edt" --help
grep -q "edt build" out.txt || fail "help does not document build"
expect_status 2 "unknown command" "$edt" frobnicate

[ "$failures" -eq 0 ] && echo "edt: all passed"
exit $((failures > 0))
