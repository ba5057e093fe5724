#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the built tree into a fresh prefix and builds two hosts against that prefix alone:
# the example with CMake (find_package(hbctl)) and a small host with pkg-config. Both run
# headless. Arguments: build tree, source tree, the project's version, extra compiler flags
# (may be empty), a resource file for the example (may be empty), and the Python the module
# was built for (empty when it was not built).
set -euo pipefail
build=$1
source=$2
version=$3
flags=${4:-}
resource=${5:-}
python=${6:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { if "$@"; then echo "ok: $*"; else fail "$*"; fi; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; exit 1; }

# The library: versioned file, SONAME link and development link.
lib=$(find "$prefix" -name "libhbctl.so.$version" -type f | head -n1)
check test -n "$lib"
libdir=$(dirname "$lib")
check test -L "$libdir/libhbctl.so.1"
check test -L "$libdir/libhbctl.so"
soname=$(objdump -p "$lib" | awk '$1 == "SONAME" { print $2 }')
check test "$soname" = "libhbctl.so.1"
# Nothing of the internal libraries is left for a host to supply.
internal=$(nm -D --undefined-only "$lib" | c++filt | grep -E ' (platform|hbctl|cfb|storage|speech|VelmoraHintbox)::|Help(Assistent|Bubble|Button|Label)' || true)
check test -z "$internal"
# The library's boundary: it exports the public controls, the library's namespace and the
# version, and nothing of its internals (a host's own platform::, storage:: or cfb:: names
# must never be bound to the library's).
nm -D --defined-only "$lib" | c++filt | sed -E 's/^[0-9a-f]+ [A-Za-z] //' | sort -u > "$work/exports.txt"
public='^((HelpAssistent|HelpBubble|HelpButton|HelpLabel|VelmoraHintbox)::|HbctlVersion\(|(typeinfo|typeinfo name|vtable) for (HelpAssistent|HelpBubble|HelpButton|HelpLabel|VelmoraHintbox::Error)$|non-virtual thunk to (HelpAssistent|HelpBubble|HelpButton|HelpLabel)::)'
leaked=$(grep -v -E "$public" "$work/exports.txt" || true)
if [ -n "$leaked" ]; then echo "$leaked" | head -n 20; fi
check test -z "$leaked"
leaked=$(grep -E '(platform|storage|cfb|hbctl|speech)::|::Private\b' "$work/exports.txt" || true)
check test -z "$leaked"
check grep -q -x 'typeinfo for VelmoraHintbox::Error' "$work/exports.txt"
check grep -q -F 'VelmoraHintbox::PropertyBag::ReadProperty(' "$work/exports.txt"
# The speech members are part of the control's interface.
check grep -q -F 'HelpAssistent::Speak(QString const&)' "$work/exports.txt"
check grep -q -F 'HelpAssistent::SpeechWord(int, int)' "$work/exports.txt"
check test -f "$prefix/share/licenses/hbctl/LICENSE"
# The translations of the built-in texts, where a host's QTranslator looks for them.
for lang in de ar; do
  check test -f "$prefix/share/hbctl/translations/hbctl_$lang.qm"
done

for h in helpassistent.h helpbubble.h helpbutton.h helplabel.h enums.h controlfactory.h version.h \
         propertybag.h error.h designmode.h colours.h hbctl_export.h; do
  check test -f "$prefix/include/hbctl/$h"
done
check test -x "$prefix/bin/Resmith"
# The speech helper, where the library looks for it: libexec/hbctl beside the libdir.
check test -x "$prefix/libexec/hbctl/hbspeechd"
check test -f "$libdir/cmake/hbctl/hbctlConfig.cmake"
check test -f "$libdir/pkgconfig/hbctl.pc"
check test -n "$(find "$prefix" -path '*/qt6/plugins/designer/libhbctl_designer.so')"

# Every installed header compiles on its own, as C++17, with nothing from the source tree.
qtflags=$(pkg-config --cflags Qt6Widgets)
for h in "$prefix"/include/hbctl/*.h; do
  echo "#include <hbctl/$(basename "$h")>" > "$work/one.cpp"
  check c++ -std=c++17 -fsyntax-only -fPIC $qtflags -I"$prefix/include" "$work/one.cpp"
done

# The headers take no name outside VelmoraHintbox: a host keeps its own platform::,
# hbctl:: and storage:: names, declared before and after the library's headers.
others=$(grep -h -o -E '^\s*(namespace|using namespace)\s+[A-Za-z_:]+' "$prefix"/include/hbctl/*.h \
         | awk '{ print $NF }' | grep -v -x 'VelmoraHintbox' || true)
if [ -n "$others" ]; then echo "$others"; fi
check test -z "$others"
{
  echo 'namespace platform { class PropertyBag { public: int own = 1; }; }'
  for h in "$prefix"/include/hbctl/*.h; do echo "#include <hbctl/$(basename "$h")>"; done
  echo 'namespace platform { class Error { public: int own = 2; }; class Form {}; }'
  echo 'namespace hbctl { class PropertyBag {}; } namespace storage { class Storage {}; }'
  echo 'using namespace platform;'
  echo 'int main() { platform::PropertyBag mine; platform::Error theirs; VelmoraHintbox::PropertyBag bag;'
  echo '  return mine.own + theirs.own + bag.Count() - 3; }'
} > "$work/namespaces.cpp"
check c++ -std=c++17 -fsyntax-only -fPIC $qtflags -I"$prefix/include" "$work/namespaces.cpp"

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

# The example, with CMake, finding hbctl only under the prefix.
example="$work/example"
if cmake -S "$source/examples" -B "$example" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
     -DCMAKE_CXX_FLAGS="$flags" > "$work/example-configure.log" 2>&1 \
   && cmake --build "$example" > "$work/example-build.log" 2>&1; then
  echo "ok: example built"
  linked=$(ldd "$example/hbctl_example" | awk '$1 == "libhbctl.so.1" { print $3 }')
  check test "$linked" -ef "$libdir/libhbctl.so.1"
  if out=$(timeout 120 "$example/hbctl_example" --quit-after 1500 $resource 2>&1); then
    echo "$out"
    check grep -q "assistant open: Example" <<< "$out"
    check grep -q "bubble shown: BubbleForm" <<< "$out"
    if [ -n "$resource" ]; then check grep -q "playing: " <<< "$out"; fi
  else
    echo "$out"
    fail "the example ended with status $?"
  fi
else
  cat "$work"/example-*.log
  fail "the example did not build"
fi

# The smallest host, with pkg-config.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
check test "$(pkg-config --modversion hbctl)" = "$version"
check grep -q -x "License: MIT" "$libdir/pkgconfig/hbctl.pc"
check test -f "$(pkg-config --variable=translationsdir hbctl)/hbctl_de.qm"
check test -f "$libdir/cmake/hbctl/hbctlTranslations.cmake"
check grep -q 'hbctl_LICENSE "MIT"' "$libdir/cmake/hbctl/hbctlConfig.cmake"
# As the README says for a prefix outside the loader's search path: the host records where
# the library is (rpath) and starts without LD_LIBRARY_PATH.
if c++ $flags -o "$work/host" "$source/examples/pkgconfig/host.cpp" $(pkg-config --cflags --libs hbctl) \
     -Wl,-rpath,"$(pkg-config --variable=libdir hbctl)"; then
  echo "ok: pkg-config host built"
  if out=$(env -u LD_LIBRARY_PATH timeout 60 "$work/host" 2>&1); then
    echo "$out"
    check grep -q "hbctl $version" <<< "$out"
    check grep -q "HelpLabel" <<< "$out"
    check grep -q "settings kept" <<< "$out"
    # The library's errors reach the host as their own type, with their numbers.
    check grep -q "caught error 91: " <<< "$out"
    check grep -q "caught error 326" <<< "$out"
    # The installed library found the installed helper (never the build tree's).
    check grep -q "spoke 2 words" <<< "$out"
  else
    echo "$out"
    fail "the pkg-config host ended with status $?"
  fi
else
  fail "the pkg-config host did not build"
fi

# The Python module, under the prefix's Python folder, loading the installed library.
if [ -n "$python" ]; then
  module=$(find "$prefix" -name 'hbctl.cpython-*.so' -o -name 'hbctl.abi3.so' | head -n1)
  check test -n "$module"
  # A sanitized module in an interpreter that is not: the sanitizer's runtime comes first.
  preload=()
  if [ -n "$flags" ]; then preload=(LD_PRELOAD="$(c++ -print-file-name=libasan.so)" ASAN_OPTIONS=detect_leaks=0); fi
  if [ -n "$module" ]; then
    if out=$(env -u LD_LIBRARY_PATH "${preload[@]}" PYTHONPATH="$(dirname "$module")" timeout 60 "$python" -c \
               'import sys; from PyQt6.QtWidgets import QApplication; import hbctl; app = QApplication(sys.argv); print(hbctl.__file__, hbctl.HbctlVersion(), hbctl.HelpAssistent().AssistTitle)' 2>&1); then
      echo "$out"
      check grep -q -F "$module $version" <<< "$out"
    else
      echo "$out"
      fail "the installed Python module did not load"
    fi
  fi
fi

# The Qt Quick module in Qt's QML folder under the prefix, without Qt Widgets.
if [ -f "$build/qml/VelmoraHintbox/qmldir" ]; then
  qmlmodule=$(find "$prefix" -path '*/qt6/qml/VelmoraHintbox/libhbqmlplugin.so' | head -n1)
  check test -n "$qmlmodule"
  check test -f "$(dirname "$qmlmodule")/qmldir"
  check bash "$source/tests/qml/no_widgets_test.sh" "$qmlmodule"
fi

# Character authoring: the tools and the CMake function come with the package; the
# example built its own character with them (hbctl_add_character ... CHECK).
check test -x "$prefix/bin/hbview"
check test -f "$libdir/cmake/hbctl/hbctl-character.cmake"
check test -f "$example/Example.anr"
check "$prefix/bin/hbview" --check "$example/Example.anr"
check grep -q '^Usage: Resmith' <("$prefix/bin/Resmith" --help)

# A project of characters alone: no C++ compiler, nothing of Qt's package, only the tools.
chars="$work/characters"
mkdir -p "$chars"
python3 - "$chars/dot.bmp" << 'PY'
import struct, sys
w, h = 8, 4  # two 4 x 4 frames, 24 bits, rows bottom-up
rows = b''.join(bytes((90, 200, 40 * (x // 4))) for x in range(w))  # blue, green, red
stride = (w * 3 + 3) // 4 * 4
pixels = (rows + b'\0' * (stride - len(rows))) * h
head = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
open(sys.argv[1], 'wb').write(head + info + pixels)
PY
printf '%s\r\n' 'Silent' 'OpenFile dot.anr' 'MkDir INFO' 'OpenStream INFO\Version' 'WriteLine Velmora Hintbox 1.0' \
  'CloseStream' 'OpenStream INFO\Width' 'WriteLine 4' 'CloseStream' 'OpenStream INFO\Height' 'WriteLine 4' \
  'CloseStream' 'MkDir BITMAPS' 'ImportBitmapFile dot.bmp BITMAPS\Dot' 'MkDir ANIMATIONS' 'MkDir ANIMATIONS\Blink' \
  'OpenStream ANIMATIONS\Blink\Bitmap' 'WriteLine Dot' 'CloseStream' 'OpenStream ANIMATIONS\Blink\Course' \
  'WriteLine 1;300,2;300' 'CloseStream' 'SaveFile' 'CloseFile' > "$chars/dot.rsc"
cat > "$chars/CMakeLists.txt" << 'CML'
cmake_minimum_required(VERSION 3.25)
project(characters NONE)
find_package(hbctl 1.0 REQUIRED)
if(hbctl_LIBRARY_FOUND OR TARGET hbctl::hbctl OR NOT TARGET hbctl::Resmith)
  message(FATAL_ERROR "a project without C++ gets the character tools alone")
endif()
hbctl_add_character(dot SCRIPT dot.rsc OUTPUT dot.anr CHECK)
CML
# No compiler to be found either: the project must not look for one.
if env CC=/nonexistent/cc CXX=/nonexistent/c++ cmake -S "$chars" -B "$chars/build" -G Ninja \
     -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$work/chars-configure.log" 2>&1 \
   && cmake --build "$chars/build" > "$work/chars-build.log" 2>&1; then
  echo "ok: a character-only project built"
  check "$prefix/bin/hbview" --check --quiet "$chars/build/dot.anr"
  # A Silent script and a clean check print nothing into the build.
  check test -z "$(grep -v -E '^\[[0-9]+/[0-9]+\] ' "$work/chars-build.log")"
else
  cat "$work"/chars-*.log
  fail "the character-only project did not build"
fi
# A mistake in the script: the build shows its file:line: diagnostic, on a line of its own.
sed -i 's/^MkDir BITMAPS/MkDri BITMAPS/' "$chars/dot.rsc"
if cmake --build "$chars/build" > "$work/chars-broken.log" 2>&1; then
  fail "a broken character script built"
else
  check grep -qxF "$chars/dot.rsc:13: No command. Unknown keyword \"MkDri\"; did you mean \"MkDir\"?" "$work/chars-broken.log"
  check test ! -e "$chars/build/dot.anr"
fi

echo "$failures failed"
test "$failures" -eq 0
