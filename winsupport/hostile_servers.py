#!/usr/bin/python3
"""Misbehaving servers for the network-port tests, on the loopback only.

hostile_servers.py DIRECTORY

Each behaviour below listens on a 127.0.0.1 port the system picks, written
to DIRECTORY/hostile-NAME.port; DIRECTORY/hostile.ready appears once all
of them listen. Every connection is served on a thread of its own, and no
behaviour goes on for long, so that a client that is stuck in one fails its
test in seconds rather than hanging it.

The RFC 2217 behaviours first act as a server should (they take the
COM-PORT option and answer the client's query of the current baud rate),
then misbehave; all but restart confirm no setting in time:
  nop-flood              IAC NOP, and nothing else, for a few seconds
  endless-subnegotiation IAC SB COM-PORT, then body bytes with no end
  option-flood           100,000 option requests, then stops reading
  late-confirmation      confirms the first settings a second and a half
                         late, every later one at once
  restart                echoes data; on "!" it hangs up and listens again
                         a second later; on "?" it sends the baud rate this
                         connection was last given, in ASCII
The raw TCP ones speak no Telnet at all:
  no-reading             never reads (its receive buffer kept small)
  data-then-close        500 bytes, then half a second later an orderly close
  data-then-reset        500 bytes, then half a second later a reset
  silent                 "hello", then nothing, and no close for a minute
                         (the dead path's server: the path, not the
                         server, is taken away)
"""
import os
import socket
import struct
import sys
import threading
import time

IAC, SB, SE, NOP = 255, 250, 240, 241
WILL, WONT, DO, DONT = 251, 252, 253, 254
BINARY, SGA, COM_PORT = 0, 3, 44
SET_BAUDRATE, SERVER_OFFSET = 1, 100
OURS = (BINARY, SGA, COM_PORT)

MISBEHAVE_SECONDS = 6
FLOOD_REQUESTS = 100000
DROP_DATA = bytes(1 + i % 251 for i in range(500))


class ComPortPeer:
    """The server's side of Telnet and the COM-PORT option, fed the bytes
    the client sends; hands out the data bytes among them."""

    def __init__(self, conn):
        self.conn = conn
        self.lock = threading.Lock()
        self.state = 'data'
        self.body = bytearray()
        self.baud = 9600
        self.queried = threading.Event()  # the client asked the current baud rate
        self.agreed_at = None  # when the client's WILL COM-PORT was agreed to
        self.confirm_settings = True
        self.held = []  # replies kept back while confirm_settings is off

    def send(self, data):
        with self.lock:
            self.conn.sendall(data)

    def feed(self, raw):
        data = bytearray()
        for b in raw:
            if self.state == 'data':
                if b == IAC:
                    self.state = 'iac'
                else:
                    data.append(b)
            elif self.state == 'iac':
                if b == IAC:
                    data.append(IAC)
                    self.state = 'data'
                elif b in (WILL, WONT, DO, DONT):
                    self.state = b
                elif b == SB:
                    self.body = bytearray()
                    self.state = 'sb'
                else:
                    self.state = 'data'
            elif self.state in (WILL, WONT, DO, DONT):
                self.option(self.state, b)
                self.state = 'data'
            elif self.state == 'sb':
                if b == IAC:
                    self.state = 'sb-iac'
                else:
                    self.body.append(b)
            elif self.state == 'sb-iac':
                if b == SE:
                    self.subnegotiation(bytes(self.body))
                    self.state = 'data'
                else:
                    self.body.append(b)
                    self.state = 'sb'
        return bytes(data)

    def option(self, command, option):
        if command == WILL:
            self.send(bytes([IAC, DO if option in OURS else DONT, option]))
            if option == COM_PORT and self.agreed_at is None:
                self.agreed_at = time.monotonic()
        elif command == DO:
            self.send(bytes([IAC, WILL if option in OURS else WONT, option]))

    def subnegotiation(self, body):
        if len(body) < 2 or body[0] != COM_PORT:
            return
        command, value = body[1], body[2:]
        if command == SET_BAUDRATE and len(value) == 4:
            asked = struct.unpack('>I', value)[0]
            if asked == 0:
                self.reply(command, struct.pack('>I', self.baud))
                self.queried.set()
                return
            self.baud = asked
        if 1 <= command <= 12:
            self.reply(command, value, setting=True)

    def reply(self, command, value, setting=False):
        escaped = value.replace(b'\xff', b'\xff\xff')
        message = bytes([IAC, SB, COM_PORT, command + SERVER_OFFSET]) + escaped + bytes([IAC, SE])
        if setting and not self.confirm_settings:
            self.held.append(message)
            return
        self.send(message)

    def serve(self, until, on_data=None):
        """Reads and answers until the client leaves or until() is true."""
        self.conn.settimeout(0.1)
        while not until():
            try:
                raw = self.conn.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return False
            if not raw:
                return False
            data = self.feed(raw)
            if data and on_data:
                on_data(data)
        return True


def opened(peer):
    """Serves the client's opening: the option agreed, and the client's
    query of the current baud rate answered, or a moment gone by without
    one (a client that asks nothing takes the agreement alone)."""
    def done():
        if peer.queried.is_set():
            return True
        return peer.agreed_at is not None and time.monotonic() - peer.agreed_at > 0.3
    return peer.serve(until=done)


def opened_confirming_nothing(conn):
    """A peer past its opening that keeps every setting's reply back; None
    when the client left first."""
    peer = ComPortPeer(conn)
    peer.confirm_settings = False
    return peer if opened(peer) else None


def for_a_while():
    end = time.monotonic() + MISBEHAVE_SECONDS
    return lambda: time.monotonic() > end


def answer_in_background(peer, until):
    threading.Thread(target=peer.serve, args=(until,), daemon=True).start()


def flood(start, again):
    """After the opening, start once, then again and again for a while,
    answering what the client asks but confirming nothing."""
    def behaviour(conn):
        peer = opened_confirming_nothing(conn)
        if peer is None:
            return
        done = for_a_while()
        answer_in_background(peer, done)
        peer.send(start)
        while not done():
            peer.send(again)
    return behaviour


nop_flood = flood(b'', bytes([IAC, NOP]) * 1024)
endless_subnegotiation = flood(bytes([IAC, SB, COM_PORT, SET_BAUDRATE + SERVER_OFFSET]), b'\x01' * 2048)


def option_flood(conn):
    peer = opened_confirming_nothing(conn)
    if peer is None:
        return
    # Options nobody uses: the client must refuse every one, and each
    # refusal is a reply this server never reads.
    requests = bytearray()
    for i in range(FLOOD_REQUESTS):
        requests += bytes([IAC, DO if i % 2 else WILL, 100 + i % 100])
    peer.send(bytes(requests))
    time.sleep(MISBEHAVE_SECONDS)


def late_confirmation(conn):
    peer = opened_confirming_nothing(conn)
    if peer is None:
        return

    def release_late():
        time.sleep(1.5)
        with peer.lock:
            held, peer.held = peer.held, []
            peer.confirm_settings = True
        for message in held:
            peer.send(message)

    releasing = []

    def first_settings_held():
        if peer.held and not releasing:
            releasing.append(threading.Thread(target=release_late, daemon=True))
            releasing[0].start()
        return False

    peer.serve(first_settings_held)


def restart(listener, port):
    while True:
        conn, _ = listener.accept()
        peer = ComPortPeer(conn)
        hang_up = threading.Event()

        def data(bytes_, peer=peer, hang_up=hang_up):
            for b in bytes_:
                if b == ord('!'):
                    hang_up.set()
                    return
                if b == ord('?'):
                    peer.send(str(peer.baud).encode())
                else:
                    peer.send(bytes([b]) if b != IAC else bytes([IAC, IAC]))

        peer.serve(hang_up.is_set, data)
        conn.close()
        if hang_up.is_set():
            listener.close()
            time.sleep(1.0)
            listener = listen(port)


def no_reading(conn):
    time.sleep(MISBEHAVE_SECONDS * 3)


def data_then(reset):
    def behaviour(conn):
        conn.sendall(DROP_DATA)
        time.sleep(0.5)
        if reset:
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
        else:
            conn.shutdown(socket.SHUT_WR)
    return behaviour


def silent(conn):
    conn.sendall(b'hello')
    time.sleep(60)


PER_CONNECTION = {
    'nop-flood': nop_flood,
    'endless-subnegotiation': endless_subnegotiation,
    'option-flood': option_flood,
    'late-confirmation': late_confirmation,
    'no-reading': no_reading,
    'data-then-close': data_then(reset=False),
    'data-then-reset': data_then(reset=True),
    'silent': silent,
}


def listen(port=0, small_buffer=False):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if small_buffer:
        # Taken over by every accepted socket: the client's writes fill it soon.
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.bind(('127.0.0.1', port))
    s.listen(8)
    return s


def serve_each(listener, behaviour):
    while True:
        conn, _ = listener.accept()

        def run(conn=conn):
            try:
                behaviour(conn)
            except OSError:
                pass
            finally:
                conn.close()

        threading.Thread(target=run, daemon=True).start()


def main():
    directory = sys.argv[1]
    threads = []
    for name, behaviour in PER_CONNECTION.items():
        listener = listen(small_buffer=(name == 'no-reading'))
        with open(os.path.join(directory, 'hostile-%s.port' % name), 'w') as f:
            f.write('%d\n' % listener.getsockname()[1])
        threads.append(threading.Thread(target=serve_each, args=(listener, behaviour), daemon=True))
    listener = listen()
    port = listener.getsockname()[1]
    with open(os.path.join(directory, 'hostile-restart.port'), 'w') as f:
        f.write('%d\n' % port)
    threads.append(threading.Thread(target=restart, args=(listener, port), daemon=True))
    for t in threads:
        t.start()
    open(os.path.join(directory, 'hostile.ready'), 'w').close()
    while True:
        time.sleep(3600)


if __name__ == '__main__':
    main()
