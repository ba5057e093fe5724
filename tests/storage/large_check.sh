#!/bin/sh
# SPDX-License-Identifier: MIT
# By hand, not in CTest (it writes 2.5 GB): a document above 2 GB is written in the
# 4,096-byte-sector layout and three readers see the same bytes in it: olefile, gsf
# (libgsf-bin) and this project's own reader.
#   large_check.sh BUILD_DIR [MiB]
set -eu
build=$1
mib=${2:-2400}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/hblarge-XXXXXX")
trap 'rm -rf "$dir"' EXIT
file=$dir/large.anr
"$build/tests/storage/storage_helper" large "$file" "$mib"
ls -l "$file"
major=$(od -An -tu2 -j26 -N2 "$file" | tr -d ' ')
echo "major version: $major"
[ "$mib" -lt 2048 ] || [ "$major" = 4 ] || { echo "FAIL: expected version 4"; exit 1; }
expected=$(python3 -c "
import hashlib, sys
h = hashlib.sha1(); n = $mib << 20; piece = bytes(i * 7 % 251 for i in range(251 * 4096))
full, rest = divmod(n, len(piece))
for _ in range(full): h.update(piece)
h.update(piece[:rest]); print(h.hexdigest())")
echo "expected big: $expected"
ole=$(/usr/bin/python3 "$here/olecheck.py" tree "$file" | grep '^big|' | cut -d'|' -f4)
echo "olefile big:  $ole"
gsfsum=$(gsf cat "$file" big | sha1sum | cut -d' ' -f1)
echo "gsf big:      $gsfsum"
ours=$("$build/tests/storage/storage_helper" sha1 "$file" big)
echo "ours big:     $ours"
gsfver=$(gsf cat "$file" INFO/Version)
echo "gsf INFO/Version: $gsfver"
[ "$ole" = "$expected" ] && [ "$gsfsum" = "$expected" ] && [ "$ours" = "$expected" ] && [ "$gsfver" = "Velmora Hintbox 1.0" ] || { echo FAIL; exit 1; }
/usr/bin/python3 "$here/olecheck.py" tree "$file" | tail -1
echo PASS
