#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The player and its course need Qt Gui for pictures and nothing of the toolkit: each
# program given loads no Qt Widgets and no SDL2 (ldd lists what the loader brings in,
# directly or through other libraries).
set -euo pipefail
status=0
for program in "$@"; do
  found=$(ldd "$program" | grep -E -o 'lib(Qt6Widgets|SDL2)[^ ]*' | sort -u || true)
  if [ -n "$found" ]; then
    echo "$(basename "$program") loads: $(echo $found)"
    status=1
  else
    echo "$(basename "$program"): no widgets, no sound device"
  fi
done
exit $status
