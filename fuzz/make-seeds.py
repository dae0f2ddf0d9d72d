#!/usr/bin/env python3
"""Writes the hand-made seed inputs of corpus/ in the harness's encoding
(see step_decoder.cpp). Run it again after changing the encoding."""
import os
import struct

BUFFER = 1024  # SEVRINPORT_BUFFER_SIZE in include/sevrinport.h

EDGE = {0: 0, 1: 1, 2: 2, 3: 3, 4: 4, 5: 5, -1: 6, -2: 7, 7: 8, 9: 9, 10: 10, 255: 11, 256: 12,
        BUFFER - 1: 13, BUFFER: 14, BUFFER + 1: 15, 2 * BUFFER: 16, ord('E'): 17, ord('e'): 18, ord('N'): 19,
        ord('o'): 20, ord('M'): 21, ord('s'): 22, 0x145: 23, 2**31 - 1: 24, -2**31: 25,
        -2**31 + 1: 26, 0x7FFF0000: 27}


def i32(v): return struct.pack('<i', v) if v < 2**31 else struct.pack('<I', v)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def u16(v): return struct.pack('<H', v)
def slot(v): return bytes([EDGE[v]]) if v in EDGE else b'\xff' + u32(v)


OK = b'\x00'
def fail(code): return b'\x01' + u32(code)
def ok_with_error(code): return b'\x02' + u32(code)
def partial(n): return b'\x03' + u32(n)

CONTEXT, LAST_OPENED, ZERO, NONE = b'\x00', b'\x01', b'\x02', b'\x03'
def handle(v): return b'\x04' + slot(v)


def open_port(n, close=OK, opened=OK): return b'\x00' + slot(n) + i32(0x5EA1) + i32(0x5EA2) + i32(0x5EA3) + close + opened
def close_port(h, outcome=OK): return b'\x01' + h + outcome
def settings(baud, parity, data, stop, parse=OK, read=OK, apply=OK):
    dcb = struct.pack('<IIIHHHBBBbbbbbH', 28, 9600, 1, 0, 2048, 512, 8, 0, 0, 17, 19, 0, 0, 0, 0)
    return b'\x02' + slot(baud) + slot(parity) + slot(data) + slot(stop) + i32(7) + parse + read + apply + dcb + dcb
def stage(text, terminated=True):
    flag = (b'\x01' if terminated else b'\x00') if len(text) >= BUFFER else b''
    return b'\x03' + u16(len(text)) + flag + text
def write(count, outcome=OK, h=CONTEXT): return b'\x04' + h + i32(0x5EA4) + slot(count) + i32(-7) + i32(-8) + outcome
def read(count, incoming=b'', outcome=OK, h=CONTEXT):
    return b'\x05' + h + i32(0x5EA4) + slot(count) + i32(-7) + i32(-8) + outcome + u16(len(incoming)) + incoming
def fetch(): return b'\x06' + b'\xaa\xbb\xcc'
def line_status(ident, outcome=OK, queue=0): return b'\x07' + slot(ident) + i32(1) + i32(2) + i32(3) + outcome + u32(queue)
def null(call): return b'\x08' + bytes([call])


SEEDS = {
    'exchange': open_port(1) + settings(9600, ord('E'), 7, 1) + stage(b'abc') + write(5)
                + read(4, b'xyzw') + fetch() + line_status(42, queue=5) + close_port(LAST_OPENED),
    'write-report-limit': b''.join(write(3, fail(6)) for _ in range(5)) + write(3) + write(3, ok_with_error(5)),
    'bad-input': open_port(-2**31, opened=fail(2)) + close_port(ZERO, fail(6)) + read(-1) + write(2**31 - 1)
                 + settings(9600, 0xFFFFFFFF, 8, 1, parse=fail(87)) + line_status(-1, fail(6))
                 + b''.join(null(i) for i in range(8)),
    'long-transfers': stage(bytes(range(1, 256)) * 6, terminated=False) + write(BUFFER + 1, partial(700))
                      + read(2**31 - 1, bytes([0x41]) * (2 * BUFFER)) + fetch() + read(BUFFER, b'a\x00bc') + fetch(),
    'reopen': open_port(2) + open_port(3, close=fail(6)) + open_port(10) + settings(19200, 2, 8, 2)
              + close_port(CONTEXT) + close_port(handle(12345), fail(6)) + read(5, b'', fail(6), NONE),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
os.makedirs(here, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
