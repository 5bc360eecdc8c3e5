#!/usr/bin/env bash
# edt decode, check and encode on inputs that are not plain files: each is refused at once, named with
# the reason, exit 1 (a FIFO used to block, /dev/zero to exhaust memory). Then numbers through both ways.
set -uo pipefail
edt="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkfifo fifo
ln -s /dev/zero zero-link
ln -s loop-b loop-a
ln -s loop-a loop-b
mkdir folder
: >huge && truncate -s $((64 * 1024 * 1024 + 1)) huge
printf '{"a": 1}' >good.json
"$edt" encode good.json good.edt || fail "encode of a good file"

# input | expected reason
cases=(
    "fifo|cannot read (not a regular file)"
    "/dev/zero|cannot read (not a regular file)"
    "/dev/null|cannot read (not a regular file)"
    "zero-link|cannot read (not a regular file)"
    "folder|cannot read (not a regular file)"
    "loop-a|cannot read (unreadable: Too many levels of symbolic links)"
    "huge|cannot read (larger than 64 MiB)"
    "absent|cannot read (missing)"
)
for c in "${cases[@]}"; do
    input=${c%%|*}
    reason=${c#*|}
    for command in "decode $input" "check good.edt $input" "encode $input out.edt"; do
        # A hang shows as exit 124.
        timeout 20 "$edt" $command >out.txt 2>err.txt
        got=$?
        [ "$got" -eq 1 ] || fail "edt $command: exit $got, wanted 1 ($(cat err.txt))"
        grep -qxF "$input: $reason" err.txt || fail "edt $command: no \"$input: $reason\" in: $(cat err.txt)"
    done
    [ -e out.edt ] && fail "encode of $input wrote an output" && rm -f out.edt
done
[ -p fifo ] || fail "the FIFO is gone"

# Numbers come back as written: the shortest text that reads as the same double, through encode and decode.
printf '{"big": 123456789012345678901234567890, "digits": 0.1234567890123, "tiny": 1e-300, "tenth": 0.1}' >n.json
"$edt" encode n.json n.edt && "$edt" decode n.edt >n.txt || fail "number round trip"
# (The reader takes the 30-digit integer to within one unit in the last place.)
for want in '"big": 1.23456789012345' '"digits": 0.1234567890123' '"tiny": 1e-300' '"tenth": 0.1'; do
    grep -qF "$want" n.txt || fail "decode: no $want in: $(cat n.txt)"
done
"$edt" encode n.txt again.edt && "$edt" decode again.edt >again.txt || fail "second number round trip"
cmp -s n.txt again.txt || fail "decoded numbers change when encoded again: $(cat again.txt)"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all edt file cases passed"
