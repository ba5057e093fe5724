#!/bin/bash
# SPDX-License-Identifier: MIT
# Fails when any of the given programs or libraries needs libQt6Widgets, directly (its
# DT_NEEDED entries) or through the libraries it loads (ldd).
set -u
if ! command -v readelf >/dev/null || ! command -v ldd >/dev/null; then
  echo "readelf or ldd missing (binutils, libc-bin)"
  exit 77
fi
status=0
for file in "$@"; do
  if [ ! -f "$file" ]; then
    echo "missing: $file"
    status=1
    continue
  fi
  needed=$(readelf -d "$file" | grep NEEDED)
  loaded=$(ldd "$file")
  if grep -q "libQt6Widgets" <<<"$needed$loaded"; then
    echo "$file needs Qt Widgets:"
    grep "libQt6Widgets" <<<"$needed$loaded"
    status=1
  else
    echo "$file: no Qt Widgets"
  fi
  # The check must see the Qt libraries at all, or it proves nothing.
  if ! grep -q "libQt6Gui" <<<"$loaded"; then
    echo "$file: ldd shows no libQt6Gui either, so the check saw nothing"
    status=1
  fi
done
exit $status
