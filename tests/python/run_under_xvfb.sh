#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Python program of the module's tests on a private Xvfb display.
#   run_under_xvfb.sh PYTHON MODULE_DIR PROGRAM [ARGS...]
# Exit status 77 (skipped) when Xvfb or PyQt6 is missing.
set -euo pipefail
python=$1
module_dir=$2
shift 2
command -v Xvfb > /dev/null || { echo "SKIPPED: Xvfb is not installed"; exit 77; }
"$python" -c "import PyQt6.QtWidgets, PyQt6.QtTest" 2> /dev/null || { echo "SKIPPED: PyQt6 is missing for $python"; exit 77; }

# Xvfb picks a free display itself and names it when it is ready: no race with other tests.
displayfile=$(mktemp)
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5> "$displayfile" > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 200); do [ -s "$displayfile" ] && break; sleep 0.05; done
[ -s "$displayfile" ] || { echo "Xvfb did not start"; exit 1; }
display=":$(head -n 1 "$displayfile")"
export DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
export PYTHONPATH="$module_dir${PYTHONPATH:+:$PYTHONPATH}"
"$python" "$@"
