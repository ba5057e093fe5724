#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed inputs of the character and message fuzzers into corpus/character and
corpus/message (the formats are described at the top of character_fuzzer.cpp and
message_fuzzer.cpp). Run it again after a change of a format; findings added to a corpus
by hand stay."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text(s):
    b = s.encode("latin-1") if isinstance(s, str) else s
    assert len(b) < 256
    return bytes([len(b)]) + b


def blob(b):
    return struct.pack("<H", len(b)) + b


# --- character files -------------------------------------------------------------------

def info(which, value):
    return bytes([0, which]) + text(value)


def strip(name, frames, w, h, look=0):
    return bytes([1]) + text(name) + bytes([frames - 1, w - 1, h - 1, look])


def dense_strip(name, frames, w, h, png=True, look=0):
    """A strip and its double-size twin (w and h up to 20, so that the twin fits)."""
    return strip(name, frames, w, h, look) + bytes([3 if png else 1, frames - 1, 2 * w - 1, 2 * h - 1, look])


def raw_picture(where, name_or_viseme, data):
    if where == 0:
        return bytes([2, 0]) + text(name_or_viseme) + blob(data)
    if where == 1:
        return bytes([2, 1]) + blob(data)
    return bytes([2, 2, name_or_viseme]) + blob(data)


def made_wave(name, rate_index, channels, bits16, quads):
    return bytes([3]) + text(name) + bytes([1, rate_index, channels, 1 if bits16 else 0, quads]) + bytes(quads * 4)


def raw_wave(name, data):
    return bytes([3]) + text(name) + bytes([0]) + blob(data)


def animation(name, bitmap, course, default_time=None):
    out = bytes([4]) + text(name) + text(bitmap) + text(course)
    return out + (bytes([1]) + text(default_time) if default_time is not None else bytes([0]))


def mouths(position, which, own=None, look=5):
    head = bytes([5, 1]) + text(own) if own is not None else bytes([5, 0])
    out = head + text(position) + bytes([which])
    for v in range(9):
        if which & (1 << (v % 8)):
            out += bytes([0, 7, 3, look])  # one frame of 8 x 4
    return out


def voice(which, value):
    return bytes([6, which]) + text(value)


def stream(path, data):
    return bytes([7]) + text(path) + blob(data)


CHARACTERS = {
    "plain.bin": strip("Strip", 4, 32, 24) + animation("Wave", "Strip", "1;200,2,3,2") +
    animation("Once", "Strip", "4;150,3;150,1;0"),
    "sounds.bin": strip("Strip", 2, 32, 24) + made_wave("Bye", 0, 1, True, 8) +
    raw_wave("Odd", b"RIFF\x10\x00\x00\x00WAVEfmt ") + animation("Talk", "Strip", "1,*Bye,2,*  Odd ,*,1;0", "80"),
    "info.bin": info(3, "Velmora Software") + info(6, "Sprout") + info(7, "65536") + info(8, "-3") +
    info(1, "1e9") + raw_picture(1, None, b"BM" + bytes(60)) + animation("A", "Strip", "1") + strip("Strip", 1, 8, 8),
    "bad-version.bin": info(0, "Velmora Hintbox 2.0") + strip("S", 1, 4, 4) + animation("A", "S", "1"),
    "mouths.bin": strip("Strip", 3, 32, 24) + mouths("10,12", 0b111) + mouths("-5, 400", 0xFF, own="Talk") +
    animation("Talk", "Strip", "1,2,3") + animation("Idle", "Strip", "1;0") + voice(0, "en+f3") +
    voice(1, "170") + voice(2, "101"),
    "courses.bin": strip("Strip", 8, 16, 16, 3) + animation("Commas", "Strip", ",,,1;;9,", "0") +
    animation("Times", "Strip", "1;2.5,2;-7,3;99999,4;1e9,5; 250 ms;x") + animation("Far", "Strip", "999,-1,0.5") +
    animation("NoStrip", "Missing", "1") + animation("Empty", "Strip", ""),
    "raw-strip.bin": raw_picture(0, "Raw", b"BM" + struct.pack("<IHHI", 70, 0, 0, 54) +
                                 struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, 16, 0, 0, 0, 0) + bytes(16)) +
    animation("Raw", "Raw", "1,2"),
    "dense.bin": info(1, "16") + info(2, "12") + dense_strip("Strip", 3, 16, 12) + dense_strip("Soft", 2, 16, 12, look=3) +
    dense_strip("Old", 2, 16, 12, png=False) + strip("Lone", 2, 16, 12) + bytes([3, 1, 19, 23, 0]) +
    animation("Walk", "Strip", "1;200,2,3") + animation("Soft", "Soft", "1,2;0") + animation("Old", "Old", "2,1") +
    animation("Lone", "Lone", "1,2") + mouths("2,2", 0b1, own="Walk"),
    "odd-tree.bin": stream("ANIMATIONS", b"a stream where a storage belongs") + stream("BITMAPS\\Strip\\x", b"deep") +
    stream("INFO\\Width", b"3\r\n2") + strip("Strip", 2, 4, 4) + animation("A:B", "Strip", "1") +
    raw_picture(2, 3, b"\x89PNG\r\n\x1a\n"),
}

# --- messages --------------------------------------------------------------------------


def message(text_, icon=0, buttons=1, default=1, measured=8, shown=8, limit=426, widest=1200, lines=0, family=0,
            captions=("|Ok", "|No", "|Cancel")):
    out = bytes([icon, buttons + 5 * default, measured - 1, shown - 1]) + struct.pack("<Hh", limit, widest)
    out += bytes([lines, family])
    for c in captions:
        b = c.encode("utf-8")
        out += bytes([len(b)]) + b
    return out + text_.encode("utf-8")


MESSAGES = {
    "short.bin": message("Shall we?", icon=3, buttons=3, default=3),
    "words.bin": message("word " * 200, lines=5),
    "breaks.bin": message("one\r\ntwo\n\rthree\rfour\nfive\r\n\n\r", buttons=2, default=2),
    "ideographs.bin": message("\u6f22\u5b57\u306f\u6587\u5b57\u3067\u3059\u3002" * 40, shown=12, lines=3),
    "arabic.bin": message("\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\u060c " * 20,
                          family=0, captions=("|\u0646\u0639\u0645", "\u0644\u0627", "|\u0625\u0644\u063a\u0627\u0621")),
    "devanagari.bin": message("\u0928\u092e\u0938\u094d\u0924\u0947 \u0915\u094d\u0937\u093f\u0924\u093f\u091c " * 15,
                              family=3, measured=12, shown=14),
    "long-word.bin": message("x" * 600 + " y", widest=300, shown=30),
    "access-keys.bin": message("Press |Ok or |Cancel.", buttons=3, captions=("||x", "a|", "|\u00e9|")),
    "wrap-only.bin": message("Only the wrap, " * 30 + "\u6f22\u5b57" * 40, icon=0x80, limit=200, widest=250),
    "odd.bin": message("a\tb\u009cc\u202ed\u200be\u00adf\n\u0301g \U0001F600\U0001F44D\U0001F3FD", limit=0,
                       widest=-100, icon=5, buttons=4, family=4),
}


def write(folder, seeds):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("character", CHARACTERS)
    write("message", MESSAGES)
