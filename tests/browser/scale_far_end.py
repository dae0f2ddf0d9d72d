"""A scale at the far end of a pseudo-terminal: every request it reads is
answered with one weight line, as a counting scale answers "W\\r"."""
import os
import sys

ANSWER = b"ST,GS,  12.5 kg\r\n"

while True:
    request = os.read(sys.stdin.fileno(), 1024)
    if not request:
        break
    os.write(sys.stdout.fileno(), ANSWER)
