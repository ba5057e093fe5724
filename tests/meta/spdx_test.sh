#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of the project carries its licence as an SPDX line near its top; fuzz
# corpora are inputs, not sources, and stay byte for byte what they are.
set -euo pipefail
root=$1
cd "$root"
missing=$(find . \( -path ./build -o -path './build-*' -o -path ./.git -o -path ./.cache -o -path ./fuzz/corpus \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.cmake' -o -name CMakeLists.txt -o -name '*.sh' -o -name '*.py' \
     -o -name '*.ui' -o -name '*.rsc' -o -name '*.in' -o -name '*.map' -o -path './scripts/*' -o -path './.ci/*' \) \
  -print | sort | while read -r f; do
    head -n 3 "$f" | grep -q 'SPDX-License-Identifier: MIT' || echo "$f"
  done)
if [ -n "$missing" ]; then
  echo "Without an SPDX-License-Identifier line in their first three lines:"
  echo "$missing"
  exit 1
fi
test -f LICENSE && grep -q '^MIT License' LICENSE
echo "every source file carries the licence"
