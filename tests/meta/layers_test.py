#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Includes follow the layer order, so no change can close a loop between layers.

Outer layers: platform <- shared <- storage <- speech <- controls <- resmith, demo, designer,
tools.
Inside controls/: the top-level leaf headers <- common <- bubble <- window <- engine <- assistant
<- the factory and the library entry. storage/ and shared/ stand on Qt Core (and the
Core part of platform/) only: no Qt Widgets, no toolkit part of platform/. The one
exception is storage's picture adapter (the hbstorage_pictures library), which exists to
join Storage to the toolkit's pictures. controls/playback/ (the player and its interfaces)
stands on Qt Core, Qt Gui and the Core part of platform/ only, so that a view without
widgets can drive it: its includes and its links bring in no Qt Widgets and no toolkit. controls/character/ (one character without
widgets: its file, player, requests, idling, speech) and the Qt Quick module in qml/ stand on
those, on the pictures of platform/ (Qt Gui), the sound output and speech, and on nothing of
the toolkit or of the widget controls.

Includes are followed whether they are written with quotes or angle brackets. With a build
folder, the link graph is checked the same way: no target links a target of a layer above
its own (from CMake's file API, which the build folder answers).

usage: layers_test.py SOURCE_ROOT QT_WIDGETS_INCLUDE_DIR [SCRATCH_DIR CMAKE]
       layers_test.py --self-test
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

OUTER = {"platform": 0, "shared": 1, "storage": 2, "speech": 2.5, "controls": 3,
         "resmith": 4, "demo": 4, "designer": 4, "tools": 4, "qml": 4}
INNER = {"playback": 0.5, "character": 0.7, "common": 1, "bubble": 2, "window": 3, "engine": 3.5, "assistant": 4}
# Folders that stand on Qt Core (and Gui) and the Core part of platform/ only.
WIDGET_FREE = ("storage", "shared", "controls/playback", "controls/character", "qml")
# Of those, the ones that may also use platform/'s pictures (Qt Gui) and sound output.
GUI_WIDGET_FREE = ("controls/playback", "controls/character", "qml")
# What a widget-free character and its Qt Quick module may link, besides their own folders.
CHARACTER_LINKS = {"hbplatform_core", "hbplatform_gui", "hbsound", "hbshared", "hbstorage", "hbstorage_pictures",
                   "hbcfb", "hbspeech", "hbspeech_wire", "hbspeechd", "hbplayback", "hbcharacter",
                   # the bubbles' outlines: Qt Gui paths, shared with the widget bubbles
                   "hbbubbleoutline"}
# Files directly in controls/: what everything may use, and what uses everything.
INNER_TOP_FILES = {"controlfactory.cpp", "controlfactory.h", "hbctl.cpp"}
INNER_TOP = 5
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def cmake_list(root, folder, start):
    """The file names of a hb_library(...) call that begins with start (none without one)."""
    try:
        with open(os.path.join(root, folder, "CMakeLists.txt")) as f:
            text = f.read()
        at = text.index(start)
    except (OSError, ValueError):
        return set()
    body = text[at + len(start):text.index(")", at)]
    return {w for w in body.split() if w.endswith((".h", ".cpp"))}


def check_includes(root, widgets):
    platform_core = cmake_list(root, "platform", "hb_library(hbplatform_core STATIC")
    platform_gui = (cmake_list(root, "platform", "hb_library(hbplatform_gui STATIC")
                    | cmake_list(root, "platform", "hb_library(hbsound STATIC"))
    picture_adapter = {os.path.join("storage", n)
                       for n in cmake_list(root, "storage", "hb_library(hbstorage_pictures STATIC")}
    # hbctl/NAME includes forward to a source file of controls/ (or platform/).
    forwarders = {}
    if os.path.exists(os.path.join(root, "controls", "CMakeLists.txt")):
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
            # <layer/...> is a project header when the tree has it, as the include path
            # holds the source root.
            if name.split("/")[0] in OUTER and os.path.exists(os.path.join(root, name)):
                return os.path.normpath(name)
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
                    widget_free = source.startswith(tuple(f + "/" for f in WIDGET_FREE))
                    if widget_free:
                        base = name.split("/")[-1]
                        if quote == "<" and (name.startswith("QtWidgets/") or base in widgets):
                            faults.append(f"{where}: Qt Widgets below the controls")
                            continue
                    target = resolve(source, quote, name)
                    if target == "hbctl/hbctl_export.h":
                        # Generated by the control library: only it and its users see it.
                        if OUTER[layer] < OUTER["controls"]:
                            faults.append(f"{where}: a header generated by controls/ below it")
                        continue
                    if target is None:
                        continue
                    to_layer = target.split("/")[0]
                    if to_layer not in OUTER:
                        continue
                    if OUTER[to_layer] > OUTER[layer]:
                        faults.append(f"{where}: {layer} is below {to_layer}")
                    elif (widget_free and to_layer == "platform"
                          and os.path.basename(target) not in platform_core
                          and not (source.startswith(tuple(f + "/" for f in GUI_WIDGET_FREE))
                                   and os.path.basename(target) in platform_gui)
                          and source not in picture_adapter):
                        faults.append(f"{where}: the toolkit part of platform/")
                    elif layer == "controls" and to_layer == "controls":
                        here, there = inner_rank(source), inner_rank(target)
                        if here is None or there is None:
                            faults.append(f"{where}: a folder of controls/ with no place in the order")
                        elif there > here:
                            faults.append(f"{where}: {target} is above it")
    return faults


def layer_of(folder):
    """The layer of a target defined in `folder` (relative to the root); None outside."""
    top = folder.split("/")[0]
    return top if top in OUTER else None


def read_targets(build):
    """[(name, source folder, [names it depends on])] from the build's file-API reply."""
    indexes = sorted(glob.glob(os.path.join(build, ".cmake", "api", "v1", "reply", "index-*.json")))
    if not indexes:
        return None
    reply = os.path.dirname(indexes[-1])
    with open(indexes[-1]) as f:
        index = json.load(f)
    model = next(o for o in index["objects"] if o["kind"] == "codemodel")
    with open(os.path.join(reply, model["jsonFile"])) as f:
        codemodel = json.load(f)
    config = codemodel["configurations"][0]
    names, targets = {}, []
    for t in config["targets"]:
        names[t["id"]] = t["name"]
    for t in config["targets"]:
        with open(os.path.join(reply, t["jsonFile"])) as f:
            detail = json.load(f)
        deps = [names[d["id"]] for d in detail.get("dependencies", []) if d["id"] in names]
        targets.append((detail["name"], detail["paths"]["source"], deps))
    return targets


def check_links(targets):
    """Faults of targets that link (or depend on) a target of a layer above their own, and of
    playback targets that reach, directly or through others, a target outside the Core part."""
    folder = {name: src for name, src, _ in targets}
    depends = {name: deps for name, _, deps in targets}

    def reached(name):
        """The project's targets `name` depends on, directly or through others, without the
        targets Qt's code generators add beside each library."""
        seen, todo = set(), list(depends[name])
        while todo:
            dep = todo.pop()
            if dep in seen or dep not in folder:
                continue
            seen.add(dep)
            todo += depends[dep]
            if not (dep.endswith("_autogen") or dep.endswith("_autogen_timestamp_deps")):
                yield dep

    faults = []
    for name, src, _ in targets:
        if not src.startswith("controls/playback"):
            continue
        for dep in reached(name):
            if not (folder[dep].startswith("controls/playback") or dep == "hbplatform_core"):
                faults.append(f"target {name} ({src}) reaches {dep} ({folder[dep]}): playback needs no toolkit")
    for name, src, _ in targets:
        # Qt's aggregates of every QML module's steps (all_qmltyperegistrations) and its lint
        # runs, which look at other modules too, are no part of it.
        if not src.startswith(("controls/character", "qml")) or name.startswith(("all_", "qt_internal_")) \
                or "_qmllint" in name:
            continue
        for dep in reached(name):
            if dep.startswith("hb_warnings"):
                continue
            if not (folder[dep].startswith(("controls/playback", "controls/character", "qml"))
                    or dep in CHARACTER_LINKS):
                faults.append(f"target {name} ({src}) reaches {dep} ({folder[dep]}): a character needs no widgets")
    for name, src, deps in targets:
        layer = layer_of(src)
        if layer is None:
            continue
        for dep in deps:
            to_layer = layer_of(folder.get(dep, ""))
            if to_layer is not None and OUTER[to_layer] > OUTER[layer]:
                faults.append(f"target {name} ({src}) links {dep} ({folder[dep]}): {layer} is below {to_layer}")
    return faults


def configure(root, scratch, cmake):
    """Configures the libraries and programs (no tests) in `scratch` with a file-API query,
    since a build folder answers a query only from the configure after the one that made it."""
    shutil.rmtree(scratch, ignore_errors=True)
    query = os.path.join(scratch, ".cmake", "api", "v1", "query")
    os.makedirs(query)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    done = subprocess.run([cmake, "-S", root, "-B", scratch, "-DBUILD_TESTING=OFF",
                           "-DHB_BUILD_BENCHMARKS=OFF", "-DHB_BUILD_FUZZERS=OFF"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        print(done.stdout)
        return None
    return read_targets(scratch)


def run(root, widgets_dir, scratch=None, cmake=None):
    if not os.path.isdir(widgets_dir):
        print(f"Qt Widgets headers not found at {widgets_dir}")
        return 1
    faults = check_includes(root, set(os.listdir(widgets_dir)))
    if scratch is not None:
        targets = configure(root, scratch, cmake)
        if targets is None:
            print("the scratch configure failed")
            return 1
        faults += check_links(targets)
    if faults:
        print("Against the layer order:")
        print("\n".join(faults))
        return 1
    print("every include" + (" and every link" if scratch else "") + " follows the layer order")
    return 0


def self_test():
    """Each kind of back-arrow, planted in a small tree, is found; the clean tree passes."""
    def tree(files):
        root = tempfile.mkdtemp(prefix="layers-")
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        return root

    base = {"controls/window/frmassi.h": "", "controls/bubble/helpbubble.cpp": "",
            "platform/form.h": "", "storage/storage.h": ""}
    planted = {
        "quoted": {"platform/form.h": '#include "controls/window/frmassi.h"\n'},
        "angle": {"platform/form.h": "#include <controls/window/frmassi.h>\n"},
        "angle inside controls": {"controls/bubble/helpbubble.cpp": "#include <controls/window/frmassi.h>\n"},
        "generated": {"platform/form.h": '#include "hbctl/hbctl_export.h"\n'},
        "widgets in playback": {"controls/playback/player.cpp": "#include <QWidget>\n"},
        "toolkit in playback": {"controls/playback/player.cpp": '#include "platform/form.h"\n'},
    }
    failed = []
    widgets = {"QWidget"}
    clean = tree(base)
    try:
        if check_includes(clean, widgets):
            failed.append("the clean tree has faults")
    finally:
        shutil.rmtree(clean)
    for what, change in planted.items():
        root = tree({**base, **change})
        try:
            if not check_includes(root, widgets):
                failed.append(f"planted {what} include not found")
        finally:
            shutil.rmtree(root)
    good = [("hbstorage", "storage", ["hbplatform_core"]), ("hbctl", "controls", ["hbstorage"]),
            ("hbplatform_core", "platform", []), ("hbctl_test", "tests/controls", ["hbctl"])]
    if check_links(good):
        failed.append("a clean link graph has faults")
    if not check_links(good + [("hbplatform_core", "platform", ["hbctl"])]):
        failed.append("planted link line not found")
    playback = [("hbplayback", "controls/playback", ["hbplatform_core"]), ("hbplatform", "platform", ["hbplatform_core"]),
                ("hbshared", "shared", ["hbplatform"])]
    if check_links(good + playback):
        failed.append("a clean playback target has faults")
    for deps in (["hbplatform"], ["hbshared"]):
        if not check_links(good + playback + [("hbplayback2", "controls/playback", deps)]):
            failed.append(f"playback reaching {deps[0]} not found")
    character = [("hbcharacter", "controls/character", ["hbplayback", "hbplatform_gui"]),
                 ("hbplatform_gui", "platform", []), ("hbqmlplugin", "qml", ["hbcharacter"])]
    if check_links(good + playback + character):
        failed.append("a clean character target has faults")
    for deps in (["hbplatform"], ["hbctl"]):
        if not check_links(good + playback + character + [("hbqml2", "qml", deps)]):
            failed.append(f"the Qt Quick module reaching {deps[0]} not found")
    root = tree({**base, "qml/item.cpp": "#include <QWidget>\n"})
    try:
        if not check_includes(root, widgets):
            failed.append("planted widgets in qml include not found")
    finally:
        shutil.rmtree(root)
    if failed:
        print("self-test: " + "; ".join(failed))
        return 1
    print("self-test: every planted back-arrow is found")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    return run(*sys.argv[1:5])


if __name__ == "__main__":
    sys.exit(main())
