#!/bin/sh
# A file of more than 4 GiB (sparse, with data at the start, around the 2 and 4 GiB marks and at
# the end) split by pxa-cli into 512 MiB pieces, joined back with the written .sh script,
# compared byte for byte, then shredded. Prints the time and peak resident memory of each step.
# Run by hand (it writes about 10 GiB):  bench/bigfile_roundtrip.sh build/bin/pxa-cli [FOLDER]
set -eu
cli=$(realpath "$1")
work=$(mktemp -d "${2:-/tmp}/bigfile-XXXXXX")
trap 'rm -rf "$work"' EXIT
big="$work/big.img"
size=$((4 * 1024 * 1024 * 1024 + 123457))   # 4 GiB and a bit, not a multiple of the piece
truncate -s "$size" "$big"
for at in 0 $((2 * 1024 * 1024 * 1024 - 5000)) $((4 * 1024 * 1024 * 1024 - 3)) $((size - 70000)); do
  head -c 65536 /dev/urandom | dd of="$big" bs=1 seek="$at" conv=notrunc status=none
done
truncate -s "$size" "$big"
sum=$(sha256sum < "$big")

measure() { /usr/bin/time -f "  %e s, peak resident %M kB" "$@"; }

echo "split into 512 MiB pieces:"
measure "$cli" split "$big" 512M
ls "$work/big" | head -3; echo "  ... $(ls "$work/big" | wc -l) files"
mv "$big" "$work/original.img"
echo "join with the .sh script:"
measure sh "$work/big/big.img.sh"
[ "$(sha256sum < "$work/big/big.img")" = "$sum" ] && echo "  joined file is byte-identical ($(stat -c %s "$work/big/big.img") bytes)"
echo "shred the joined file:"
measure "$cli" shred "$work/big/big.img"
[ ! -e "$work/big/big.img" ] && ! ls "$work/big" | grep -q '~p' && echo "  gone, no rename target left"
echo "shred the sparse original (zeros fill its holes):"
measure "$cli" shred "$work/original.img"
[ ! -e "$work/original.img" ] && echo "  gone"
