// weigh.js: an application as the field has them, from Node.js through
// koffi: it opens a scale's port, asks it for its weight three times
// ("W" and a carriage return) and prints each line the scale answers: 17
// bytes, read 3 at a time, since without time-outs a read waits for all it
// asks. Only the library's eight calls:
// no Win32 call on the handle, so that a recording of it can be replayed.
//
//   node weigh.js PORT
'use strict';

const path = require('path');

const READBUFF_SIZE = 3;
const LINE_LENGTH = 17; // "ST,GS,  12.5 kg" and CR LF

// The example's binding of the eight calls, written once.
const { bindSevrinport } = require('./echo_exchange.js');

const calls = bindSevrinport(path.join(__dirname, 'Sevrinport.dll'));

// One line of the scale's; null when a read fails or comes back empty.
function readLine(handle) {
    let line = '';
    while (line.length < LINE_LENGTH) {
        const count = Math.min(READBUFF_SIZE, LINE_LENGTH - line.length);
        const io = { handle, reserved1: 0, count, transferred: 0, error: 0 };
        const result = calls.ReadComm32(io);
        if (result <= 0) return null;
        const piece = Buffer.alloc(READBUFF_SIZE);
        calls.ReadBuff32(piece);
        line += piece.subarray(0, result).toString('latin1');
    }
    return line;
}

function main() {
    const port = Number(process.argv[2]);
    const opening = { portNumber: port, reserved1: 0, reserved2: 0, handle: -1 };
    const handle = calls.OpenComm32(opening);
    if (handle === -1) {
        console.log(`open:      COM${port} failed`);
        return 1;
    }
    const state = { baudRate: 9600, parity: 'n'.charCodeAt(0), dataBits: 8, stopBits: 1, status: 0 };
    console.log(`settings:  ${calls.SetCommState32(state)}, parity code ${state.parity}`);
    let ok = true;
    for (let i = 1; i <= 3; ++i) {
        calls.WriteBuff32('W\r');
        const io = { handle, reserved1: 0, count: 2, transferred: 0, error: 0 };
        const sent = calls.WriteComm32(io);
        const line = sent === 2 ? readLine(handle) : null;
        console.log(`weight ${i}:  sent ${sent}, ${line === null ? 'no answer' : JSON.stringify(line)}`);
        ok = ok && line !== null && /^ST,GS, +[0-9.]+ kg\r\n$/.test(line);
    }
    const query = { id: port, inQueue: -1, errors: -1, ok: 0 };
    calls.GetCommError32(query);
    console.log(`line:      errors ${query.errors}, ${query.inQueue} bytes waiting`);
    console.log(`close:     ${calls.CloseComm32({ handle }) !== 0 ? 'closed' : 'failed'}`);
    console.log(ok ? 'weighed OK' : 'weighing FAILED');
    return ok ? 0 : 1;
}

process.exitCode = main();
