#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# eSpeak NG runs in the speech helper alone: the helper loads it (and no Qt), while the
# library and the programs that speak through it load neither eSpeak NG nor, for the speech
# and sound layers, Qt Widgets or Qt Gui. Arguments: the helper, then "--host" and programs
# or libraries that must not load eSpeak NG, then "--core" and programs that must load
# neither eSpeak NG nor widgets.
set -euo pipefail
status=0
loads() { ldd "$1" | grep -E -o "$2" | sort -u | tr '\n' ' ' || true; }

helper=$1
shift
if [ -z "$(loads "$helper" 'libespeak-ng[^ ]*')" ]; then
  echo "$(basename "$helper") does not load eSpeak NG"
  status=1
fi
found=$(loads "$helper" 'libQt6[^ ]*')
if [ -n "$found" ]; then
  echo "$(basename "$helper") loads: $found"
  status=1
fi

forbidden='libespeak-ng[^ ]*'
for item in "$@"; do
  case "$item" in
    --host) forbidden='libespeak-ng[^ ]*'; continue ;;
    --core) forbidden='lib(espeak-ng|Qt6Widgets|Qt6Gui)[^ ]*'; continue ;;
  esac
  found=$(loads "$item" "$forbidden")
  if [ -n "$found" ]; then
    echo "$(basename "$item") loads: $found"
    status=1
  else
    echo "$(basename "$item"): none of $forbidden"
  fi
done
exit $status
