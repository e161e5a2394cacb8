#!/usr/bin/env python3
"""Writes the seed files of the profile_fuzz target: one small profile file
per kind, laid out field by field as the profile store reads them."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "profile_fuzz")


def i16(v): return struct.pack("<h", v)
def i32(v): return struct.pack("<i", v)
def f64(v): return struct.pack("<d", v)
def text(s): return i16(len(s)) + s
def array(count, elements): return i16(1) + i32(count) + i32(0) + elements


def header(kind, count):
    banner = b"Velmora Lumivar\n1005\n1006".ljust(200, b" ")
    return b"KTW" + banner + bytes([26]) + struct.pack("<f", 4.0) + i16(kind) + i16(count)


def layout(id_, name):
    return (f64(id_) + text(name) + text(b"") + i16(2) + text(b"Report") + text(b"l") + text(b"")
            + text(b"r") + i16(-1) * 3 + text(b"0") + i16(-1) + i16(0))


def chart_style(id_, name):
    return (f64(id_) + text(name) + text(b"") + i16(1) + i16(0) + i16(1) + i16(0) + b"\x11" * 260 + i16(2)
            + b"\0" * 4 + text(b"r1") + b"\0" * 6 + text(b"") + b"\0" * 6 + text(b"\x81") + b"\0" * 21
            + b"\0" * 14 + i16(0) + b"\x22" * 262)


def slot(stats):
    body = text(b"Chart") + text(b"") + i16(-1) * 2 + i16(0) + text(b"T") + text(b"") + text(b"") + f64(0)
    body += i16(-1) + i16(len(stats))
    body += array(len(stats), b"".join(i32(s) + i32(0) for s in stats)) if stats else i16(0)
    return body + i16(1) + i16(0) + i16(0) + i16(10) + i16(90) + i16(0) + b"\0" * 256


def chapter():
    return text(b"Vitals") + text(b"") + i16(0) + i16(-1) + slot([24100, 24101]) + b"".join(slot([]) for _ in range(19))


def seeds():
    entry = i16(1) + i32(1) + i32(32) + text(b"ATM \x83\x65") + i32(100) + i32(0)
    yield "channels", header(5, 2) + (f64(1) + text(b"a") + text(b"") + i16(0) + i16(1) + array(1, entry)
                                      + f64(2) + text(b"stale") + text(b"") + i16(2) + i16(0) + array(1, entry))
    yield "linespeeds", header(4, 1) + f64(3) + text(b"speeds") + text(b"") + (i16(2) + i16(3) + i16(1) + i32(1544)
                                                                             + i32(0)) * 24
    yield "layouts", header(6, 1) + layout(4, b"D\xe9bit")
    yield "chartstyles", header(7, 1) + chart_style(5, b"Bars")
    yield "autoreports", header(2, 1) + (f64(6) + text(b"Weekly") + text(b"") + layout(7, b"embedded") + f64(5)
                                         + i16(1) + array(1, chart_style(5, b"Bars")) + i16(0) + i16(1)
                                         + array(1, chapter()))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(OUT, name + ".lvf"), "wb") as f:
            f.write(data)
