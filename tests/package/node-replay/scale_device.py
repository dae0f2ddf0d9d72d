#!/usr/bin/env python3
"""A scale on the far end of a pseudo-terminal: each "W" and carriage return
it reads is answered with a weight line, 12.5 kg and then 0.2 kg more each
time, until the line goes away. READY is written once the line is open.

    scale_device.py PTY READY
"""
import os
import sys
import tty

fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
open(sys.argv[2], "w").close()
asked = b""
weight = 12.5
while True:
    try:
        got = os.read(fd, 64)
    except OSError:
        break
    if not got:
        break
    asked += got
    while b"W\r" in asked:
        asked = asked.split(b"W\r", 1)[1]
        os.write(fd, b"ST,GS, %5.1f kg\r\n" % weight)
        weight += 0.2
