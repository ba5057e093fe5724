#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An author's path end to end: a GIF made here, a script beside it, a CMake project that
# builds the character with hbctl_add_character, the previewer's check, and the character
# playing in the assistant window on a virtual X server, where a screenshot is taken.
# Arguments: source tree, Resmith, hbview, a work folder (kept for looking at shot.png).
set -euo pipefail
source=$1
resmith=$2
hbview=$3
work=$4

for tool in convert Xvfb openbox xdotool import ninja python3; do
  command -v "$tool" > /dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { if "$@"; then echo "ok: $*"; else fail "$*"; fi; }

rm -rf "$work"
mkdir -p "$work/project/art"
cd "$work/project"

# Two frames of a round character on a see-through background, 300 ms each, looping.
convert -dispose background \
  -delay 30 \( -size 48x48 xc:none -fill '#d02090' -draw 'circle 24,24 24,4' \) \
  -delay 30 \( -size 48x48 xc:none -fill '#d02090' -draw 'circle 24,28 24,10' \) \
  -loop 0 art/walk.gif
python3 - << 'PY'
import math, wave
w = wave.open('art/step.wav', 'wb'); w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000)
w.writeframes(bytes(int(128 + 50 * math.sin(i / 3)) for i in range(800))); w.close()
PY

cat > art/walker.rsc << 'RSC'
; A walking character made from a GIF.
Silent
OpenFile walker.anr
MkDir INFO
OpenStream INFO\Version
WriteLine Velmora Hintbox 1.0
CloseStream
OpenStream INFO\ProductName
WriteLine Walker
CloseStream
MkDir WAVS
ImportWaveFile step.wav WAVS\Step
ImportGifAnimation walk.gif Walk
MkDir ANIMATIONS\Hello
OpenStream ANIMATIONS\Hello\Bitmap
WriteLine Walk
CloseStream
OpenStream ANIMATIONS\Hello\Course
WriteLine 1;200,*Step,2;0
CloseStream
SaveFile
CloseFile
RSC

cat > CMakeLists.txt << CML
cmake_minimum_required(VERSION 3.25)
project(walker NONE)
# What find_package(hbctl) gives, taken from the build tree.
add_executable(hbctl::Resmith IMPORTED)
set_target_properties(hbctl::Resmith PROPERTIES IMPORTED_LOCATION "$resmith")
add_executable(hbctl::hbview IMPORTED)
set_target_properties(hbctl::hbview PROPERTIES IMPORTED_LOCATION "$hbview")
include("$source/cmake/hbctl-character.cmake")
hbctl_add_character(walker SCRIPT art/walker.rsc OUTPUT walker.anr CHECK INSTALL_DESTINATION share/walker)
CML

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY || true
check cmake -S . -B build -G Ninja > configure.log
if cmake --build build > build1.log 2>&1; then echo "ok: built"; else cat build1.log; fail "first build"; fi
check test -f build/walker.anr
# A Silent script that succeeds, and a clean check, print nothing into the build.
check test -z "$(grep -E '  OK$|^Resmith|no problems found' build1.log)"
check grep -q "walk.gif" build/CMakeFiles/walker.anr.d
check grep -q "no work to do" <(cmake --build build 2>&1)
# An imported file that changes makes the character again; the script is not touched.
touch -d '+1 minute' art/step.wav
check grep -q "Building character" <(cmake --build build 2>&1)
check "$hbview" --check build/walker.anr
check cmake --install build --prefix "$work/prefix"
check test -f "$work/prefix/share/walker/walker.anr"

# A broken course fails the build (the CHECK step), and a failing script leaves no file.
sed -i 's/^WriteLine 1;200,\*Step,2;0$/WriteLine 1;200,*Step,3;0/' art/walker.rsc
if cmake --build build > build2.log 2>&1; then fail "a course naming frame 3 of 2 built"; else echo "ok: broken course refused"; fi
check grep -q "names frame 3, but BITMAPS.Walk holds 2 frame" build2.log
check test ! -e build/walker.anr
sed -i 's/^MkDir WAVS$/MkDir WAVS\nMkDir WAVS/' art/walker.rsc
if cmake --build build > build3.log 2>&1; then fail "a failing script built"; else echo "ok: failing script refused"; fi
# The error on a line of its own, where editors find it, and no log lines around it.
check grep -qE "^/.*/art/walker\.rsc:12: 1113 File Already Exists\. \('WAVS' exists already\)$" build3.log
check test -z "$(grep -E '  OK$|Press any key' build3.log)"
check test ! -e build/walker.anr

# The character in the real assistant window.
sed -i '12d; s/3;0$/2;0/' art/walker.rsc
check cmake --build build > /dev/null
display=""
for n in $(seq 170 189); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "SKIPPED: no free display in 170-189"; exit 77; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > xvfb.log 2>&1 &
xvfb=$!
trap 'kill $viewer $wm $xvfb 2> /dev/null || true' EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable > openbox.log 2>&1 &
wm=$!

# With a display present, Resmith's options answer at once and a batch run never waits.
check grep -q '^Usage: Resmith SCRIPT' <(timeout 60 "$resmith" --help)
check grep -q '^Usage: Resmith SCRIPT' <(timeout 60 "$resmith" -h)
check grep -qx 'Resmith [0-9]*\.[0-9]*\.[0-9]*' <(timeout 60 "$resmith" --version)
printf 'OpenFile broken.anr\r\nMkDir INFO\r\nMkDir INFO\r\nSaveFile\r\n' > broken.rsc
status=0
timeout 60 "$resmith" --batch broken.rsc > broken.out 2> broken.err || status=$?
check test "$status" = 1
check grep -qx "broken.rsc:3: 1113 File Already Exists. ('INFO' exists already)" broken.err
check test ! -s broken.out
check test ! -e broken.anr
"$hbview" --play Walk --quit-after 20000 build/walker.anr > viewer.log 2>&1 &
viewer=$!
check timeout 60 xdotool search --sync --onlyvisible --name '^hbview'
# Wait for the character's colour on screen (the first frame follows the window's show).
seen=0
for _ in $(seq 100); do
  import -window root shot.png
  if convert shot.png -fill black +opaque '#d02090' -fill white -opaque '#d02090' -format '%[fx:mean*w*h]' info: \
       | awk '{ exit !($1 > 500) }'; then seen=1; break; fi
  sleep 0.2
done
check test "$seen" = 1
# Around the character the frame shows the window's background, not black.
bg=$(convert shot.png -fill black +opaque 'rgb(239,239,239)' -fill white -opaque 'rgb(239,239,239)' -format '%[fx:mean*w*h]' info:)
check awk -v n="$bg" 'BEGIN { exit !(n > 500) }'
black=$(convert shot.png -fill white +opaque black -fill black -opaque black -negate -format '%[fx:mean*w*h]' info:)
echo "black pixels: $black"
cp shot.png "$work/shot.png"
kill "$viewer" 2> /dev/null || true

echo "$failures failed"
test "$failures" -eq 0
