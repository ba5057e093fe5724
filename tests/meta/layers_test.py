#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Includes follow the layer order, so no change can close a loop between layers.

Outer layers: platform <- shared <- storage <- speech <- controls <- resmith, demo, designer,
tools.
Inside controls/: the top-level leaf headers <- common <- bubble <- window <- assistant
<- the factory and the library entry. storage/ and shared/ stand on Qt Core (and the
Core part of platform/) only: no Qt Widgets, no toolkit part of platform/. The one
exception is storage's picture adapter (the hbstorage_pictures library), which exists to
join Storage to the toolkit's pictures.

usage: layers_test.py SOURCE_ROOT QT_WIDGETS_INCLUDE_DIR
"""
import os
import re
import sys

OUTER = {"platform": 0, "shared": 1, "storage": 2, "speech": 2.5, "controls": 3,
         "resmith": 4, "demo": 4, "designer": 4, "tools": 4}
INNER = {"common": 1, "bubble": 2, "window": 3, "assistant": 4}
# Files directly in controls/: what everything may use, and what uses everything.
INNER_TOP_FILES = {"controlfactory.cpp", "controlfactory.h", "hbctl.cpp"}
INNER_TOP = 5
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def cmake_list(text, start):
    """The file names of a hb_library(...) call that begins with start."""
    at = text.index(start)
    body = text[at + len(start):text.index(")", at)]
    return {w for w in body.split() if w.endswith((".h", ".cpp"))}


def main():
    root, widgets_dir = sys.argv[1], sys.argv[2]
    if not os.path.isdir(widgets_dir):
        print(f"Qt Widgets headers not found at {widgets_dir}")
        return 1
    widgets = set(os.listdir(widgets_dir))
    with open(os.path.join(root, "platform", "CMakeLists.txt")) as f:
        platform_core = cmake_list(f.read(), "hb_library(hbplatform_core STATIC")
    with open(os.path.join(root, "storage", "CMakeLists.txt")) as f:
        picture_adapter = {os.path.join("storage", n)
                           for n in cmake_list(f.read(), "hb_library(hbstorage_pictures STATIC")}
    # hbctl/NAME includes forward to a source file of controls/ (or platform/).
    with open(os.path.join(root, "controls", "CMakeLists.txt")) as f:
        forwarders = {name: os.path.normpath(os.path.join("controls", src))
                      for src, name in re.findall(r'"([^"=]+)=([^"]+)"', f.read())}

    def inner_rank(path):
        parts = path.split("/")
        if len(parts) == 2:
            return INNER_TOP if parts[1] in INNER_TOP_FILES else 0
        return INNER.get(parts[1])

    def resolve(source, quote, name):
        """The include as a path from the root, or None when it is no project file."""
        if name.startswith("hbctl/"):
            return forwarders.get(name[len("hbctl/"):], name)
        if quote == "<":
            return None
        beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
        if os.path.exists(os.path.join(root, beside)):
            return beside
        return name if name.split("/")[0] in OUTER else None

    faults = []
    for layer in OUTER:
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for file in sorted(files):
                if not file.endswith((".h", ".cpp")):
                    continue
                source = os.path.relpath(os.path.join(folder, file), root)
                with open(os.path.join(root, source), errors="replace") as f:
                    text = f.read()
                for quote, name in INCLUDE.findall(text):
                    where = f"{source}: includes {name}"
                    if layer in ("storage", "shared"):
                        base = name.split("/")[-1]
                        if quote == "<" and (name.startswith("QtWidgets/") or base in widgets):
                            faults.append(f"{where}: Qt Widgets below the controls")
                            continue
                    target = resolve(source, quote, name)
                    if target is None or target == "hbctl/hbctl_export.h":
                        continue
                    to_layer = target.split("/")[0]
                    if to_layer not in OUTER:
                        continue
                    if OUTER[to_layer] > OUTER[layer]:
                        faults.append(f"{where}: {layer} is below {to_layer}")
                    elif (layer in ("storage", "shared") and to_layer == "platform"
                          and os.path.basename(target) not in platform_core
                          and source not in picture_adapter):
                        faults.append(f"{where}: the toolkit part of platform/")
                    elif layer == "controls" and to_layer == "controls":
                        here, there = inner_rank(source), inner_rank(target)
                        if here is None or there is None:
                            faults.append(f"{where}: a folder of controls/ with no place in the order")
                        elif there > here:
                            faults.append(f"{where}: {target} is above it")
    if faults:
        print("Includes against the layer order:")
        print("\n".join(faults))
        return 1
    print("every include follows the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
