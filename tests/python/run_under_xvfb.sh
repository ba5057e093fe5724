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

display=""
for n in $(seq 190 219); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "SKIPPED: no free display in 190-219"; exit 77; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true' EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
export PYTHONPATH="$module_dir${PYTHONPATH:+:$PYTHONPATH}"
"$python" "$@"
