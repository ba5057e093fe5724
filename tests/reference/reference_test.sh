#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The API reference leaves nothing public undocumented: Doxygen runs with the reference's own
# settings and its warnings as errors. Then the check itself is checked: copies of the headers
# with an undocumented member, signal, property and enumeration value planted in them must
# fail, each named in a warning.
# Arguments: doxygen (may be empty), the reference's Doxyfile, the folder of the headers.
set -euo pipefail
doxygen=$1
doxyfile=$2
headers=$3

if [ -z "$doxygen" ] || [ ! -x "$doxygen" ]; then
  echo "SKIP: Doxygen is not installed (scripts/common.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The reference's settings with the checks' changes after them (later lines win). Neither
# the pages nor the help file are needed, only the warnings.
run() {
  local input=$1 out=$2
  { cat "$doxyfile"
    echo "INPUT = $input"
    echo "OUTPUT_DIRECTORY = $out"
    echo "STRIP_FROM_PATH = $(dirname "$input")"
    echo "STRIP_FROM_INC_PATH = $(dirname "$input")"
    echo "USE_MDFILE_AS_MAINPAGE ="
    echo "GENERATE_HTML = NO"
    echo "GENERATE_QHP = NO"
    echo "GENERATE_XML = YES"
    echo "XML_PROGRAMLISTING = NO"
    echo "WARN_AS_ERROR = FAIL_ON_WARNINGS"
    echo "WARN_LOGFILE = $out/warnings.txt"
  } | "$doxygen" - > "$out/doxygen.log" 2>&1
}

# Doxygen does not warn about enumeration values; its XML shows those without a text. Each
# is added to the run's warnings.
undocumented_values() {
  python3 - "$1/xml" >> "$1/warnings.txt" <<'PY'
import glob, sys
import xml.etree.ElementTree as ET
for path in sorted(glob.glob(sys.argv[1] + "/*.xml")):
    for value in ET.parse(path).getroot().iter("enumvalue"):
        text = "".join(value.find("briefdescription").itertext()) + "".join(value.find("detaileddescription").itertext())
        if not text.strip():
            print(f"warning: enumeration value {value.findtext('name')} is not documented")
PY
  ! grep -q 'enumeration value' "$1/warnings.txt"
}

# Doxygen leaves the free functions and macros of an undocumented file alone, so each
# header documents itself.
for h in "$headers"/*.h; do
  if ! grep -q -E '^/// \\file ' "$h"; then
    echo "FAIL: $(basename "$h") has no \\file comment"
    exit 1
  fi
done

mkdir -p "$work/clean"
if run "$headers" "$work/clean" && undocumented_values "$work/clean"; then
  echo "ok: every public declaration is documented"
else
  cat "$work/clean/warnings.txt" "$work/clean/doxygen.log"
  echo "FAIL: Doxygen warns about the installed headers"
  exit 1
fi

# One of each kind, planted in a control's public section.
mkdir -p "$work/planted/hbctl" "$work/plantedout"
cp "$headers"/*.h "$work/planted/hbctl/"
label="$work/planted/hbctl/helplabel.h"
# The value sits in a documented enumeration: Doxygen names an undocumented one for itself.
sed -i -e 's|^public:$|public:\n    void PlantedMember();\n    enum PlantedEnum { PlantedOther = 1 };\n    /// Documented.\n    enum PlantedDocumented { PlantedValue = 1 };|' \
       -e 's|^signals:$|signals:\n    void PlantedSignal();|' \
       -e 's|^    Q_OBJECT$|    Q_OBJECT\n    Q_PROPERTY(int PlantedProperty READ PlantedMember)|' "$label"
for planted in PlantedMember PlantedEnum PlantedValue PlantedSignal PlantedProperty; do
  grep -q "$planted" "$label" || { echo "FAIL: could not plant $planted"; exit 1; }
done
planted_ok=1
run "$work/planted/hbctl" "$work/plantedout" || planted_ok=0
undocumented_values "$work/plantedout" || planted_ok=0
if [ "$planted_ok" -eq 1 ]; then
  echo "FAIL: undocumented declarations passed"
  exit 1
fi
failures=0
for planted in PlantedMember PlantedEnum PlantedValue PlantedSignal PlantedProperty; do
  if grep -q "$planted" "$work/plantedout/warnings.txt"; then
    echo "ok: an undocumented $planted fails the reference"
  else
    echo "FAIL: no warning names $planted"
    failures=$((failures + 1))
  fi
done
test "$failures" -eq 0
