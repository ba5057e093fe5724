#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Each program given must load no widgets, Qt Gui, SDL2 or X11 library (ldd lists what the
# loader brings in, directly or through other libraries).
set -euo pipefail
status=0
for program in "$@"; do
  found=$(ldd "$program" | grep -E -o 'lib(Qt6Widgets|Qt6Gui|SDL2|xcb|X11)[^ ]*' || true)
  if [ -n "$found" ]; then
    echo "$(basename "$program") loads: $(echo $found)"
    status=1
  else
    echo "$(basename "$program"): Qt Core only"
  fi
done
exit $status
