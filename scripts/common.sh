# SPDX-License-Identifier: MIT
# Shared by the set-up commands: installing what is missing and configuring the build.

HB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the tests and the demo need.
HB_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  # a compiler cache, used by the build when present (it never needs it)
  ccache
  # the install test reads the library's exported symbols and program headers
  binutils
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libgl-dev
  # Qt6::Designer, for the Qt Designer plugin, needs Qt6::OpenGLWidgets' package to be found
  libqt6opengl6-dev
  libsdl2-dev
  # offline speech in the process, with word and phoneme events for the mouth
  libespeak-ng-dev espeak-ng-data
  # offline voice commands in our listening helper: the recogniser and its English model
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool openbox fonts-dejavu-core
  # a family with many weights, where a caption can come out in a hairline face
  fonts-dejavu-extra
  # a free face with the metrics of the classic dialog fonts the demo asks for
  fonts-liberation2
  # captions in a script that shapes its syllables (Devanagari), for the shaping tests
  fonts-lohit-deva
  # lrelease, which compiles the controls' translations
  qt6-l10n-tools
  # Qt's own translations (standard buttons, edit menus), loaded with the library's
  qt6-translations-l10n
  # the tray and the pointer under X11 (xcb); a real system tray and screen shots for the
  # assistant window's end-to-end test
  libxcb1-dev trayer imagemagick
  # a compositing manager under Xvfb: the floating character's see-through pixels
  xcompmgr
  # a real Wayland compositor without a screen, and Qt's Wayland platform, for the Wayland test
  weston qt6-wayland
  python3 python3-olefile
  # gsf, a second independent reader for the storage tests and the large-file check
  libgsf-bin
  # a screen reader's view in the tests: the accessibility bus, its Python client and a
  # private session bus to run them on
  at-spi2-core python3-pyatspi dbus-daemon dbus-bin
  # the API reference: HTML from the headers' comments and a Qt help file for Qt Assistant
  # and Qt Creator (qhelpgenerator)
  doxygen qt6-documentation-tools
  # Debian packages of the library: CPack finds the libraries' packages with dpkg-shlibdeps
  # (dpkg-dev) and tells binaries apart with file; lintian checks the result
  dpkg-dev file lintian
  # the Qt Quick module, its Qt Quick Test cases and its example (QtQuick, Controls, Layouts,
  # Window, QtTest in QML)
  qt6-declarative-dev qt6-declarative-dev-tools qml6-module-qtquick qml6-module-qttest
  qml6-module-qtquick-window qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtqml-workerscript qml6-module-qtqml
  # the Python module: PyQt6 with its binding files, the SIP generator and Python's headers
  python3-pyqt6 pyqt6-dev sip-tools python3-sipbuild python3-dev
)

hb_install_packages() {
  local missing=()
  for p in "${HB_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  # sudo drops the environment, so the setting goes on its command line.
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures and builds into $1 with any further CMake arguments.
hb_build() {
  local dir=$1
  shift
  cmake -S "$HB_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j "$(nproc)"
}
