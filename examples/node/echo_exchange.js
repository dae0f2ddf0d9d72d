// echo_exchange.js: the loopback exchange of the C examples, from Node.js.
// It declares the eight calls of Sevrinport.dll with the koffi FFI (cdecl,
// each record a struct of 32-bit slots passed by address), sends a short
// text, reads it back 3 bytes at a time and exits 0 when what came back is
// what was sent, as on a loopback plug.
//
//   node echo_exchange.js [PORT [DLL]]
//
// PORT is the COM number (1 when left out); DLL is the path of
// Sevrinport.dll, by default the one beside this file. The Node.js process
// must be of the DLL's width: 32-bit Node for the 32-bit DLL.
'use strict';

const path = require('path');
const koffi = require('koffi');

const TEXT = 'Hello, Sevrinport!';
const READBUFF_SIZE = 3; // the most ReadBuff32 hands out

// The records: runs of 32-bit signed slots, as in sevrinport.h.
koffi.struct('OpenCommParams', { portNumber: 'int32_t', reserved1: 'int32_t', reserved2: 'int32_t', handle: 'int32_t' });
koffi.struct('CloseCommParams', { handle: 'int32_t' });
koffi.struct('CommStateParams',
    { baudRate: 'int32_t', parity: 'int32_t', dataBits: 'int32_t', stopBits: 'int32_t', status: 'int32_t' });
koffi.struct('CommIoParams',
    { handle: 'int32_t', reserved1: 'int32_t', count: 'int32_t', transferred: 'int32_t', error: 'int32_t' });
koffi.struct('CommErrorParams', { id: 'int32_t', inQueue: 'int32_t', errors: 'int32_t', ok: 'int32_t' });

// The exports are caller-cleans (__cdecl); on 32-bit Windows a __stdcall
// declaration would leave the stack off by 4 bytes after every call. The
// library writes into the records, hence _Inout_: koffi copies the slots
// back into the object after the call.
function bindSevrinport(file) {
    const dll = koffi.load(file);
    return {
        OpenComm32: dll.func('int32_t __cdecl OpenComm32(_Inout_ OpenCommParams *params)'),
        CloseComm32: dll.func('int32_t __cdecl CloseComm32(_Inout_ CloseCommParams *params)'),
        SetCommState32: dll.func('int32_t __cdecl SetCommState32(_Inout_ CommStateParams *params)'),
        WriteBuff32: dll.func('int32_t __cdecl WriteBuff32(const char *source)'),
        WriteComm32: dll.func('int32_t __cdecl WriteComm32(_Inout_ CommIoParams *params)'),
        ReadComm32: dll.func('int32_t __cdecl ReadComm32(_Inout_ CommIoParams *params)'),
        ReadBuff32: dll.func('int32_t __cdecl ReadBuff32(_Out_ uint8_t *destination)'),
        GetCommError32: dll.func('int32_t __cdecl GetCommError32(_Inout_ CommErrorParams *params)'),
    };
}

// The library sets no time-outs, and with the driver's default a read waits
// until every byte asked for has come. The platform's call is __stdcall; the
// handle slot widens to a HANDLE by sign extension, as LongToHandle does.
koffi.struct('COMMTIMEOUTS', {
    ReadIntervalTimeout: 'uint32_t', ReadTotalTimeoutMultiplier: 'uint32_t', ReadTotalTimeoutConstant: 'uint32_t',
    WriteTotalTimeoutMultiplier: 'uint32_t', WriteTotalTimeoutConstant: 'uint32_t',
});
const SetCommTimeouts =
    koffi.load('kernel32.dll').func('int __stdcall SetCommTimeouts(intptr_t handle, COMMTIMEOUTS *timeouts)');

function parsePort(text) {
    if (text === undefined) return 1;
    const port = /^[0-9]+$/.test(text) ? Number(text) : 0;
    return port >= 1 && port <= 255 ? port : 0;
}

function exchange(calls, handle) {
    const state = { baudRate: 9600, parity: 'n'.charCodeAt(0), dataBits: 8, stopBits: 1, status: 0 };
    if (calls.SetCommState32(state) === 0) {
        console.log('settings:  failed');
        return false;
    }
    console.log(`settings:  ${state.baudRate} baud, parity code ${state.parity}, ${state.dataBits} data bits, ` +
                `${state.stopBits} stop bit`);
    const timeouts = {
        ReadIntervalTimeout: 0, ReadTotalTimeoutMultiplier: 10, ReadTotalTimeoutConstant: 1000,
        WriteTotalTimeoutMultiplier: 10, WriteTotalTimeoutConstant: 1000,
    };
    if (!SetCommTimeouts(handle, timeouts)) {
        console.log('time-outs: failed');
        return false;
    }

    calls.WriteBuff32(TEXT); // staged as a zero-terminated string
    const io = { handle, reserved1: 0, count: TEXT.length, transferred: 0, error: 0 };
    const sent = calls.WriteComm32(io);
    if (sent < 0) {
        console.log(`send:      failed (result ${sent}, error ${io.error})`);
        return false;
    }
    console.log(`sent:      ${sent} of ${io.count} bytes`);

    let received = '';
    while (received.length < TEXT.length) {
        io.count = Math.min(TEXT.length - received.length, READBUFF_SIZE);
        const result = calls.ReadComm32(io);
        if (result <= 0) {
            console.log(result < 0 ? `read:      failed (error ${io.error})` : 'read:      nothing more');
            break;
        }
        const piece = Buffer.alloc(READBUFF_SIZE);
        calls.ReadBuff32(piece); // not zero-terminated when 3 bytes came
        const text = piece.subarray(0, result).toString('latin1');
        console.log(`read:      ${result} bytes "${text}"`);
        received += text;
    }
    console.log(`received:  "${received}"`);
    return received === TEXT;
}

function main() {
    const port = parsePort(process.argv[2]);
    if (port === 0) {
        console.error('usage: node echo_exchange.js [PORT [DLL]]   (PORT 1..255, default 1)');
        return 2;
    }
    const calls = bindSevrinport(process.argv[3] || path.join(__dirname, 'Sevrinport.dll'));

    const opening = { portNumber: port, reserved1: 0, reserved2: 0, handle: -1 };
    const handle = calls.OpenComm32(opening);
    if (handle === -1) {
        console.log(`open:      COM${port} failed`);
        return 1;
    }
    console.log(`open:      COM${port}, handle ${handle}`);

    let ok = exchange(calls, handle);
    const line = { id: 1, inQueue: 0, errors: 0, ok: 0 };
    ok = calls.GetCommError32(line) !== 0 && ok;
    console.log(`line:      ${line.inQueue} bytes waiting, error mask 0x${(line.errors >>> 0).toString(16)}`);
    if (calls.CloseComm32({ handle }) !== 0) {
        console.log('closed');
    } else {
        console.log('close:     failed');
        ok = false;
    }
    console.log(ok ? 'echo OK' : 'echo FAILED');
    return ok ? 0 : 1;
}

// Run as a program; another script may take the binding alone.
if (require.main === module) process.exitCode = main();

module.exports = { bindSevrinport };
