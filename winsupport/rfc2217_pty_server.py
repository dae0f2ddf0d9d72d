#!/usr/bin/python3
"""pySerial's own RFC 2217 server example, serving a pseudo-terminal.

rfc2217_pty_server.py PTY TCPPORT

A pseudo-terminal has no modem lines: asking for them (TIOCMGET) or
setting them (TIOCMBIS, TIOCMBIC) fails with ENOTTY, and the example stops
at the first modem-state notification. Here the lines read low and setting
them does nothing; everything else is pySerial's code as shipped.

The example listens on every interface; a test machine's redirector is
kept to the loopback interface instead.
"""
import runpy
import socket
import sys

import serial
import serial.serialposix

EXAMPLE = '/usr/share/doc/python3-serial/examples/rfc2217_server.py'


def low(self):
    return False


for line in ('cts', 'dsr', 'ri', 'cd'):
    setattr(serial.serialposix.Serial, line, property(low))
serial.serialposix.Serial._update_dtr_state = lambda self: None
serial.serialposix.Serial._update_rts_state = lambda self: None

_bind = socket.socket.bind


def bind_loopback(self, address):
    if isinstance(address, tuple) and address[0] == '':
        address = ('127.0.0.1',) + tuple(address[1:])
    return _bind(self, address)


socket.socket.bind = bind_loopback

pty, port = sys.argv[1:3]
sys.argv = [EXAMPLE, pty, '--localport', port]
runpy.run_path(EXAMPLE, run_name='__main__')
