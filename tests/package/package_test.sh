#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian packages from the built tree, checks their fields, files and dependencies
# (and lintian's verdict), unpacks them into a throwaway root with dpkg -x, builds a small host
# against that root with find_package(hbctl) and runs it on a virtual X server.
# Arguments: build tree, source tree, the project's version, extra compiler flags (may be
# empty), cpack, the Python interpreter the module is built for (empty: no module).
set -euo pipefail
build=$1
source=$2
version=$3
flags=${4:-}
cpack=$5
python=${6:-}

for tool in dpkg-deb dpkg-shlibdeps file xvfb-run readelf; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed (scripts/common.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { if "$@"; then echo "ok: $*"; else fail "$*"; fi; }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
deb() { echo "$work/out/${1}_${version}_${2:-$arch}.deb"; }
field() { dpkg-deb -f "$(deb "$1" "${3:-}")" "$2"; }
# The whole listing first: grep -q would stop reading and break dpkg-deb's pipe.
has() { local list; list=$(dpkg-deb -c "$(deb "$1" "${3:-}")" | awk '{ print $6 }'); grep -q -x -- "./$2" <<< "$list"; }

packages=(libhbctl1 libhbctl-dev hbctl-tools hbctl-designer-plugin)
for p in "${packages[@]}"; do check test -f "$(deb "$p")"; done
check test -f "$(deb hbctl-l10n all)"
# The reference needs Doxygen at build time.
doc=()
if [ -f "$build/reference/html/index.html" ]; then
  check test -f "$(deb libhbctl-doc all)"
  doc=("$(deb libhbctl-doc all)")
fi
# The Python module, when the tree builds it.
py=()
if [ -n "$python" ]; then
  check test -f "$(deb python3-hbctl)"
  py=("$(deb python3-hbctl)")
fi
# The QML module, when the tree builds it.
qml=()
if [ -f "$build/qml/VelmoraHintbox/qmldir" ]; then
  check test -f "$(deb qml6-module-velmorahintbox)"
  qml=("$(deb qml6-module-velmorahintbox)")
fi
ls "$work/out"/*.deb
[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }

# Dependencies: on the other packages' libraries as dpkg-shlibdeps found them, and on our own
# packages at this very version.
check grep -q 'libqt6widgets6' <<< "$(field libhbctl1 Depends)"
check grep -q 'libsdl2' <<< "$(field libhbctl1 Depends)"
check grep -q 'libc6' <<< "$(field libhbctl1 Depends)"
check grep -q "libhbctl1 (= $version)" <<< "$(field libhbctl-dev Depends)"
check grep -q 'qt6-base-dev' <<< "$(field libhbctl-dev Depends)"
check grep -q "libhbctl1 (= $version)" <<< "$(field hbctl-designer-plugin Depends)"
check grep -q 'libqt6designer6' <<< "$(field hbctl-designer-plugin Depends)"
check grep -q 'libqt6widgets6' <<< "$(field hbctl-tools Depends)"
check test "$(field hbctl-l10n Architecture all)" = all
if [ ${#py[@]} -gt 0 ]; then
  check grep -q "libhbctl1 (= $version)" <<< "$(field python3-hbctl Depends)"
  check grep -q 'python3-pyqt6' <<< "$(field python3-hbctl Depends)"
  check grep -q 'libqt6widgets6' <<< "$(field python3-hbctl Depends)"
fi
# Other programs linking the library get their dependency from its shlibs file; ldconfig runs.
dpkg-deb -e "$(deb libhbctl1)" "$work/control"
check grep -q -x "libhbctl 1 libhbctl1 (>= $version)" "$work/control/shlibs"
check grep -q 'ldconfig' "$work/control/triggers"

# Each package's files.
lib="usr/lib/$multiarch"
check has libhbctl1 "$lib/libhbctl.so.$version"
check has libhbctl1 "$lib/libhbctl.so.1"
check has libhbctl1 "usr/libexec/hbctl/hbspeechd"
check has libhbctl-dev "$lib/libhbctl.so"
check has libhbctl-dev "usr/include/hbctl/helpassistent.h"
check has libhbctl-dev "$lib/cmake/hbctl/hbctlConfig.cmake"
check has libhbctl-dev "$lib/pkgconfig/hbctl.pc"
check has hbctl-tools "usr/bin/Resmith"
check has hbctl-tools "usr/bin/hbview"
check has hbctl-tools "$lib/cmake/hbctl/hbctlToolsTargets.cmake"
check has hbctl-designer-plugin "$lib/qt6/plugins/designer/libhbctl_designer.so"
check has hbctl-l10n "usr/share/hbctl/translations/hbctl_de.qm" all
if [ ${#doc[@]} -gt 0 ]; then
  check has libhbctl-doc "usr/share/doc/hbctl/html/index.html" all
  if [ -f "$build/reference/hbctl.qch" ]; then check has libhbctl-doc "usr/share/doc/hbctl/hbctl.qch" all; fi
fi
if [ ${#py[@]} -gt 0 ]; then
  module=$(dpkg-deb -c "${py[0]}" | awk '{ print $6 }' | grep -E '^\./usr/lib/python3/dist-packages/hbctl[^/]*\.so$' || true)
  check test -n "$module"
fi
if [ ${#qml[@]} -gt 0 ]; then
  check has qml6-module-velmorahintbox "$lib/qt6/qml/VelmoraHintbox/libhbqmlplugin.so"
  check has qml6-module-velmorahintbox "$lib/qt6/qml/VelmoraHintbox/qmldir"
  check grep -q "libhbctl1 (= $version)" <<< "$(field qml6-module-velmorahintbox Depends)"
  check grep -q 'qml6-module-qtquick' <<< "$(field qml6-module-velmorahintbox Depends)"
  # A Qt Quick program gets no widgets through the module.
  check test -z "$(field qml6-module-velmorahintbox Depends | grep -o 'libqt6widgets6' || true)"
fi
for p in "${packages[@]}" hbctl-l10n "${doc[@]:+libhbctl-doc}" "${py[@]:+python3-hbctl}" "${qml[@]:+qml6-module-velmorahintbox}"; do
  a=$arch; case $p in hbctl-l10n | libhbctl-doc) a=all ;; esac
  check has "$p" "usr/share/doc/$p/copyright" "$a"
  check has "$p" "usr/share/doc/$p/changelog.gz" "$a"
done

root="$work/root"
for d in "$work"/out/*.deb; do dpkg -x "$d" "$root"; done
# No search path of the build machine in any binary: the system's folders serve.
for f in "$root/$lib/libhbctl.so.$version" "$root/usr/bin/Resmith" "$root/usr/bin/hbview" \
         "$root/$lib/qt6/plugins/designer/libhbctl_designer.so"; do
  check test -z "$(readelf -d "$f" | grep -E 'RPATH|RUNPATH' || true)"
done
check test "$(stat -c %a "$root/$lib/libhbctl.so.$version")" = 644

if command -v lintian > /dev/null; then
  if lintian --fail-on error "$work"/out/*.deb > "$work/lintian.log" 2>&1; then
    echo "ok: lintian finds no errors"
    grep -E '^[WE]:' "$work/lintian.log" | head -n 20 || true
  else
    cat "$work/lintian.log"
    fail "lintian"
  fi
else
  echo "lintian is not installed: the packages' policy check is left out"
fi

# A host against the unpacked root alone.
host="$work/host"
if cmake -S "$source/tests/package/host" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
     -DCMAKE_CXX_FLAGS="$flags" > "$work/host-configure.log" 2>&1 \
   && cmake --build "$host" > "$work/host-build.log" 2>&1; then
  echo "ok: host built"
  linked=$(ldd "$host/package_host" | awk '$1 == "libhbctl.so.1" { print $3 }')
  check test "$linked" -ef "$root/$lib/libhbctl.so.1"
  if out=$(SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" "$host/package_host" 2>&1); then
    echo "$out"
    check grep -q "hbctl $version" <<< "$out"
    check grep -q "translations: hbctl_de.qm" <<< "$out"
    check grep -q "Resmith: found" <<< "$out"
    check test "$(grep -c 'caption changed: From the packages' <<< "$out")" -eq 1
    check grep -q "caught error 91" <<< "$out"
    check grep -q "assistant open: yes" <<< "$out"
    check grep -q "assistant visible: yes" <<< "$out"
    check grep -q "bubble painted: yes" <<< "$out"
  else
    echo "$out"
    fail "the host ended with status $?"
  fi
else
  cat "$work"/host-*.log
  fail "the host did not build"
fi
check env QT_QPA_PLATFORM=offscreen "$root/usr/bin/Resmith" --version

# A Python host against the unpacked module; the loader is pointed at the root, as the
# system's folders would serve an installed package. An instrumented module needs the
# sanitizer's runtime preloaded into the interpreter: left to the Python tests.
if [ ${#py[@]} -gt 0 ] && [ -z "$flags" ]; then
  if out=$(LD_LIBRARY_PATH="$root/$lib" PYTHONPATH="$root/usr/lib/python3/dist-packages" \
           QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy timeout 120 "$python" -c '
import sys
from PyQt6.QtWidgets import QApplication
app = QApplication(sys.argv)
import hbctl
a = hbctl.HelpAssistent()
seen = []
a.AssistTitleChanged.connect(seen.append)
a.AssistTitle = "From Python"
a.AssistTitle = "From Python"
print("python module:", hbctl.__file__)
print("title changes:", seen)
' 2>&1); then
    echo "$out"
    check grep -q "python module: $root/usr/lib/python3/dist-packages/hbctl" <<< "$out"
    check grep -q -x "title changes: \['From Python'\]" <<< "$out"
  else
    echo "$out"
    fail "the Python host ended with status $?"
  fi
fi

echo "$failures failed"
test "$failures" -eq 0
