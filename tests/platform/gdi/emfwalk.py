#!/usr/bin/env python3
"""Walks an EMF file: header fields, record sizes, EOF last. Prints one line a
record ("type size") and exits 1 with a reason on the first broken rule."""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    if len(data) < 108:
        sys.exit("shorter than a header")
    itype, size = struct.unpack_from("<II", data, 0)
    if itype != 1 or size < 88:
        sys.exit("no header record")
    sig, ver, nbytes, nrecords, nhandles = struct.unpack_from("<IIIIH", data, 40)
    if sig != 0x464D4520:
        sys.exit("no EMF signature")
    if nbytes != len(data):
        sys.exit("nBytes %d, file %d" % (nbytes, len(data)))
    at, count, types = 0, 0, []
    while at < len(data):
        t, s = struct.unpack_from("<II", data, at)
        if s < 8 or s % 4 or at + s > len(data):
            sys.exit("bad size %d at %d" % (s, at))
        types.append(t)
        print(t, s)
        at += s
        count += 1
    if count != nrecords:
        sys.exit("nRecords %d, walked %d" % (nrecords, count))
    if types[-1] != 14 or types.count(14) != 1:
        sys.exit("EOF not last")
    print("handles", nhandles)


if __name__ == "__main__":
    main(sys.argv[1])
