# SPDX-License-Identifier: MIT
"""Reads a compound file with olefile, an independent reader, and prints what it sees.

  olecheck.py tree FILE          header facts, then one line per element:
                                 path|S (storage) or F (stream)|size|sha1 of the bytes
                                 and "RB OK" when every storage's tree is a valid
                                 red-black tree in the container's name order
  olecheck.py write FILE PATH HEX  overwrites the stream PATH (same size) with bytes HEX
"""
import hashlib
import sys

import olefile

RED, BLACK = 0, 1


def upper(c):
    # Simple case mapping, one character to one: 'ß' stays 'ß'.
    u = c.upper()
    return u if len(u) == 1 else c


def key(name):
    return (len(name.encode('utf-16-le')) // 2, [ord(upper(c)) for c in name])


def check_tree(ole, sid, problems, where):
    """Returns (black height, names in order) of the sibling tree rooted at sid."""
    if sid == olefile.NOSTREAM:
        return 1, []
    e = ole.direntries[sid]
    lh, lnames = check_tree(ole, e.sid_left, problems, where)
    rh, rnames = check_tree(ole, e.sid_right, problems, where)
    if lh != rh:
        problems.append('%s: black heights differ below %r' % (where, e.name))
    if e.color == RED:
        for kid in (e.sid_left, e.sid_right):
            if kid != olefile.NOSTREAM and ole.direntries[kid].color == RED:
                problems.append('%s: red %r has a red child' % (where, e.name))
    return lh + (1 if e.color == BLACK else 0), lnames + [e.name] + rnames


def in_order(ole, sid):
    """The entries of a sibling tree in the tree's own order."""
    out, stack = [], []
    while sid != olefile.NOSTREAM or stack:
        while sid != olefile.NOSTREAM:
            stack.append(sid)
            sid = ole.direntries[sid].sid_left
        sid = stack.pop()
        out.append(ole.direntries[sid])
        sid = ole.direntries[sid].sid_right
    return out


def walk(ole, entry, path, out, problems):
    if entry.sid_child != olefile.NOSTREAM:
        top = ole.direntries[entry.sid_child]
        if top.color != BLACK:
            problems.append('%s: tree root %r is red' % (path or 'root', top.name))
        _, names = check_tree(ole, entry.sid_child, problems, path or 'root')
        keys = [key(n) for n in names]
        if keys != sorted(keys) or len(set(map(str, keys))) != len(keys):
            problems.append('%s: names out of order: %r' % (path or 'root', names))
    kids = in_order(ole, entry.sid_child)
    if sorted(k.name for k in kids) != sorted(k.name for k in entry.kids):
        problems.append('%s: olefile found other children' % (path or 'root'))
    for kid in kids:
        p = path + '\\' + kid.name if path else kid.name
        if kid.entry_type == olefile.STGTY_STORAGE:
            out.append('%s|S|0|' % p)
            walk(ole, kid, p, out, problems)
        else:
            data = ole.openstream(p.split('\\')).read()
            if len(data) != kid.size:
                problems.append('%s: read %d bytes of %d' % (p, len(data), kid.size))
            out.append('%s|F|%d|%s' % (p, kid.size, hashlib.sha1(data).hexdigest()))


def main():
    if sys.argv[1] == 'tree':
        ole = olefile.OleFileIO(sys.argv[2], raise_defects=olefile.DEFECT_INCORRECT)
        ole.listdir(streams=True, storages=True)  # loads every entry
        print('HEADER major=%d minor=%d sector=%d mini=%d cutoff=%d' % (
            ole.dll_version, ole.minor_version, ole.sector_size, ole.mini_sector_size,
            ole.mini_stream_cutoff_size))
        out, problems = [], []
        if ole.root.color != BLACK:
            problems.append('root entry is red')
        walk(ole, ole.root, '', out, problems)
        print('\n'.join(out))
        print('RB OK' if not problems else 'RB FAIL ' + '; '.join(problems))
    elif sys.argv[1] == 'write':
        ole = olefile.OleFileIO(sys.argv[2], write_mode=True)
        ole.write_stream(sys.argv[3].split('\\'), bytes.fromhex(sys.argv[4]))
        ole.close()


main()
