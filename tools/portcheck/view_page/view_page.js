// portcheck view: draws the recording packed into this page. Everything
// from the recording reaches the page as text (textContent) or as pixels
// on the canvas, never as markup. The marks are drawn for what the zoom
// shows: at a coarse zoom one column of pixels stands for many calls.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const statusLine = $('status');

  // The calls' names come with the recording, in the trace's own order.
  let KIND_NAMES = [];
  const KIND_DIALOG = 100, KIND_PROCESS = 101, KIND_UNLOADED = 102;
  const FLAG_FAILED = 1, FLAG_DIALOG = 2, FLAG_LOG = 4, FLAG_SETTINGS_REFUSED = 8, FLAG_DIVERGENCE = 16;
  const FLAG_SENDS = 64, FLAG_RECEIVES = 128;
  const NOT_DRAWN = 0xffffffff;

  function fail(message) {
    statusLine.textContent = message;
    statusLine.className = 'error';
    document.body.dataset.failed = message;
  }

  // The packed recording: base64 of raw deflate.
  async function unpack(base64) {
    const binary = atob(base64.trim());
    const packed = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) packed[i] = binary.charCodeAt(i);
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).arrayBuffer();
  }

  // Reads the layout view_payload.h describes.
  function parse(buffer) {
    const view = new DataView(buffer);
    const utf8 = new TextDecoder('utf-8');
    let at = 0;
    const u32 = () => { const v = view.getUint32(at, true); at += 4; return v; };
    const f64 = () => { const v = view.getFloat64(at, true); at += 8; return v; };
    const text = () => { const n = u32(); const s = utf8.decode(new Uint8Array(buffer, at, n)); at += n; return s; };
    const align = () => { at = (at + 7) & ~7; };
    if (utf8.decode(new Uint8Array(buffer, 0, 4)) !== 'SPV1') throw new Error('not a packed recording');
    at = 8;
    const textTotal = f64();
    const recordingText = new Uint8Array(buffer, at, textTotal);
    at += textTotal;
    align();
    const r = { lines: u32(), handWritten: view.getUint8(at++) === 1, text: recordingText };
    r.name = text();
    r.callNames = [];
    for (let n = u32(); n > 0; --n) r.callNames.push(text());
    r.header = [];
    for (let n = u32(); n > 0; --n) {
      const depth = view.getUint8(at++);
      r.header.push({ depth, text: text() });
    }
    r.lanes = [];
    for (let n = u32(); n > 0; --n) r.lanes.push({ label: text(), sublabel: text() });
    const count = r.count = u32();
    align();
    const column = (Type) => { const c = new Type(buffer, at, count); at += c.byteLength; return c; };
    r.start = column(Float64Array);
    r.duration = column(Float64Array);
    r.lane = column(Uint32Array);
    r.kind = column(Uint8Array);
    r.flags = column(Uint8Array);
    align();
    r.result = column(Int32Array);
    r.code = column(Uint32Array);
    r.line = column(Uint32Array);
    r.tid = column(Uint32Array);
    r.session = column(Uint32Array);
    align();
    r.textOffset = column(Float64Array);
    r.textLength = column(Uint32Array);
    align();
    r.byteOffset = column(Float64Array);
    r.byteCount = column(Uint32Array);
    align();
    const byteTotal = f64();
    r.bytes = new Uint8Array(buffer, at, byteTotal);
    r.utf8 = utf8;
    return r;
  }

  // ---- Words for bytes and times ----

  function escaped(bytes, limit) {
    let s = '';
    const n = Math.min(bytes.length, limit);
    for (let i = 0; i < n; ++i) {
      const c = bytes[i];
      if (c === 0x0d) s += '\\r';
      else if (c === 0x0a) s += '\\n';
      else if (c === 0x09) s += '\\t';
      else if (c === 0x5c) s += '\\\\';
      else if (c === 0) s += '\\0';
      else if (c < 0x20 || c >= 0x7f) s += '\\x' + c.toString(16).padStart(2, '0');
      else s += String.fromCharCode(c);
    }
    return n < bytes.length ? s + '\u2026' : s;
  }

  function hex(bytes, limit) {
    const n = Math.min(bytes.length, limit);
    const parts = new Array(n);
    for (let i = 0; i < n; ++i) parts[i] = bytes[i].toString(16).padStart(2, '0');
    return parts.join(' ') + (n < bytes.length ? ' \u2026' : '');
  }

  function seconds(us) { return (us / 1e6).toFixed(6) + ' s'; }

  function duration(us) {
    if (us < 1000) return us.toFixed(0) + ' \u00b5s';
    if (us < 1e6) return (us / 1000).toFixed(3) + ' ms';
    return (us / 1e6).toFixed(3) + ' s';
  }

  function main(r) {
    KIND_NAMES = r.callNames;
    document.title = r.name + ' \u2014 portcheck view';
    $('title').textContent = r.name;
    for (const h of r.header) {
      const li = document.createElement('li');
      li.className = 'depth' + h.depth;
      li.textContent = h.text;
      $('header').appendChild(li);
    }
    const drawnKind = (k) => k < KIND_NAMES.length || k === KIND_DIALOG || k === KIND_PROCESS || k === KIND_UNLOADED;
    const sends = (i) => (r.flags[i] & FLAG_SENDS) !== 0;
    const receives = (i) => (r.flags[i] & FLAG_RECEIVES) !== 0;
    const isData = (i) => (sends(i) || receives(i)) && r.byteCount[i] > 0;
    const bytesOf = (i) => r.bytes.subarray(r.byteOffset[i], r.byteOffset[i] + r.byteCount[i]);
    const linesOf = (i) => r.utf8.decode(r.text.subarray(r.textOffset[i], r.textOffset[i] + r.textLength[i]))
      .replace(/\r\n$/, '');
    const byStart = (a, b) => r.start[a] - r.start[b] || a - b;

    // Each lane's entries by their start, and the conversation's rows.
    const laneEntries = r.lanes.map(() => []);
    const rowsList = [];
    let first = Infinity, last = -Infinity, sent = 0, received = 0, failures = 0, calls = 0;
    for (let i = 0; i < r.count; ++i) {
      if (r.lane[i] === NOT_DRAWN || !drawnKind(r.kind[i])) continue;
      laneEntries[r.lane[i]].push(i);
      first = Math.min(first, r.start[i]);
      last = Math.max(last, r.start[i] + r.duration[i]);
      if (r.kind[i] < KIND_NAMES.length) ++calls;
      if (r.flags[i] & FLAG_FAILED) ++failures;
      if (isData(i)) {
        rowsList.push(i);
        if (sends(i)) sent += r.byteCount[i]; else received += r.byteCount[i];
      }
    }
    if (!isFinite(first)) { first = 0; last = 1; }
    if (last <= first) last = first + 1;
    const lanes = laneEntries.map((list) => {
      list.sort(byStart);
      const entries = Int32Array.from(list);
      let longest = 0;
      for (const i of entries) longest = Math.max(longest, r.duration[i]);
      return { entries, longest };
    });
    rowsList.sort(byStart);
    const rows = Int32Array.from(rowsList);
    const rowStarts = Float64Array.from(rows, (i) => r.start[i]);

    statusLine.textContent = r.lines + ' lines, ' + calls + ' calls in ' + r.lanes.length +
      (r.lanes.length === 1 ? ' lane' : ' lanes') + '; ' + sent + ' bytes sent, ' + received + ' received; ' +
      (failures === 0 ? 'no call failed' : failures + (failures === 1 ? ' call failed' : ' calls failed')) +
      (r.handWritten ? '; a hand-written device has no times: its lines are drawn in order' : '');
    document.body.dataset.calls = String(calls);
    document.body.dataset.failures = String(failures);
    document.body.dataset.sent = String(sent);
    document.body.dataset.received = String(received);

    // ---- The timeline ----

    const canvas = $('timeline');
    const context = canvas.getContext('2d');
    const LABEL = 150, AXIS = 22, LANE = 38, RIGHT = 12;
    const margin = (last - first) * 0.01 + 1;
    const whole = { from: first - margin, to: last + margin };
    let span = { from: whole.from, to: whole.to };
    let chosen = -1;
    let matches = new Int32Array(0);
    let matchAt = -1;
    let drawnMarks = [];
    let drawnQuiet = [];
    const css = getComputedStyle(document.documentElement);
    const colour = (name) => css.getPropertyValue('--' + name).trim();
    const COLOURS = {
      sent: colour('sent'), received: colour('received'), call: colour('call'), failed: colour('failed'),
      dialog: colour('dialog'), log: colour('log'), match: colour('match'), quiet: colour('quiet'), line: colour('line'),
      ink: colour('ink'), muted: colour('muted'),
    };
    let width = 0;
    const plotWidth = () => width - LABEL - RIGHT;
    const xOf = (t) => LABEL + (t - span.from) / (span.to - span.from) * plotWidth();
    const tOf = (x) => span.from + (x - LABEL) / plotWidth() * (span.to - span.from);

    // The canvas is as tall as the box shows: lanes scrolled out of sight
    // are not drawn, so a recording of a thousand processes draws too.
    const laneBox = canvas.parentElement;
    const laneSpacer = $('lane-spacer');
    const MAX_SHOWN = 420;
    let height = 0;
    function resize() {
      const ratio = window.devicePixelRatio || 1;
      width = laneBox.clientWidth;
      const total = AXIS + Math.max(1, r.lanes.length) * LANE + 4;
      height = Math.min(total, MAX_SHOWN);
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      canvas.style.height = height + 'px';
      laneSpacer.style.height = (total - height) + 'px';
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
    }
    // The top of lane l on the canvas, or null when it is out of sight.
    function laneTop(l) {
      const y = AXIS + l * LANE - laneBox.scrollTop;
      return y + LANE < AXIS || y > height ? null : y;
    }
    laneBox.addEventListener('scroll', () => redraw());

    // The first entry of a lane that may still be running at t.
    function firstFrom(lane, t) {
      const e = lane.entries;
      let lo = 0, hi = e.length;
      const from = t - lane.longest;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (r.start[e[mid]] < from) lo = mid + 1; else hi = mid;
      }
      return lo;
    }

    function niceStep(us, pixels) {
      const rough = us / Math.max(1, pixels / 110);
      const power = Math.pow(10, Math.floor(Math.log10(rough)));
      for (const m of [1, 2, 5, 10]) if (m * power >= rough) return m * power;
      return 10 * power;
    }

    // The grid beneath the lanes, or the axis's labels over them.
    function drawAxis(labels) {
      const step = niceStep(span.to - span.from, plotWidth());
      context.fillStyle = COLOURS.muted;
      context.font = '11px "DejaVu Sans", sans-serif';
      context.textBaseline = 'middle';
      context.strokeStyle = COLOURS.line;
      const digits = Math.max(0, Math.min(6, 6 - Math.floor(Math.log10(step))));
      for (let t = Math.ceil(span.from / step) * step; t <= span.to; t += step) {
        const x = Math.round(xOf(t)) + 0.5;
        context.beginPath();
        context.moveTo(x, labels ? AXIS - 5 : AXIS);
        context.lineTo(x, labels ? AXIS : height);
        context.stroke();
        if (!labels) continue;
        const label = r.handWritten ? 'line ' + Math.round(t / 2) : (t / 1e6).toFixed(digits) + ' s';
        context.fillText(label, x + 3, AXIS / 2);
      }
    }

    function drawLabels() {
      context.fillStyle = '#fff';
      context.fillRect(0, 0, LABEL - 4, height);
      context.textBaseline = 'alphabetic';
      r.lanes.forEach((lane, l) => {
        const y = laneTop(l);
        if (y === null) return;
        context.fillStyle = COLOURS.ink;
        context.font = 'bold 12px "DejaVu Sans", sans-serif';
        context.fillText(fit(lane.label, LABEL - 12), 6, y + 16);
        context.fillStyle = COLOURS.muted;
        context.font = '11px "DejaVu Sans", sans-serif';
        context.fillText(fit(lane.sublabel, LABEL - 12), 6, y + 30);
      });
    }

    function fit(text, room) {
      if (context.measureText(text).width <= room) return text;
      let s = text;
      while (s.length > 1 && context.measureText(s + '\u2026').width > room) s = s.slice(0, -1);
      return s + '\u2026';
    }

    // Bar height for n bytes: a 1024-byte call fills half a lane.
    const barHeight = (n) => n === 0 ? 0 : Math.max(2, Math.min(12, 2 + 10 * Math.sqrt(n / 1024)));

    function drawLane(l) {
      const lane = lanes[l];
      const y = laneTop(l);
      if (y === null) return;
      const mid = y + LANE / 2;
      const plotFrom = LABEL, plotTo = width - RIGHT;
      const e = lane.entries;
      let i = firstFrom(lane, span.from);
      let end = i;
      while (end < e.length && r.start[e[end]] <= span.to) ++end;
      const visible = end - i;
      const columns = Math.max(1, Math.ceil(plotTo - plotFrom));
      const binned = visible > columns * 2;
      // One column per pixel at a coarse zoom: the most bytes each way, and
      // whether any call there failed or raised a flag.
      const sentMax = binned ? new Uint16Array(columns) : null;
      const receivedMax = binned ? new Uint16Array(columns) : null;
      const callsIn = binned ? new Uint8Array(columns) : null;
      // What came before the window: the session it was in, and the last
      // bytes moved, so that a silence reaching in from the left shows.
      let lastSession = i > 0 ? r.session[e[i - 1]] : 0;
      let lastDataEnd = -Infinity;
      for (let j = i - 1; j >= 0 && j >= i - 1000; --j) {
        if (isData(e[j])) { lastDataEnd = r.start[e[j]] + r.duration[e[j]]; break; }
      }
      // A silence between bytes moved, marked where it is wide enough to see.
      const quiet = [];
      const noteQuiet = (to) => {
        if (isFinite(lastDataEnd) && xOf(to) - xOf(lastDataEnd) > 48) quiet.push([lastDataEnd, to]);
      };
      for (; i < end; ++i) {
        const k = e[i];
        const t0 = r.start[k], t1 = t0 + r.duration[k];
        if (t1 < span.from) {
          if (isData(k)) lastDataEnd = Math.max(lastDataEnd, t1);
          if (r.session[k] !== 0) lastSession = r.session[k];
          continue;
        }
        // Two pixels at least, so that a call of a few microseconds shows.
        const x0 = xOf(t0), x1 = Math.max(xOf(t1), x0 + 2);
        if (isData(k)) {
          noteQuiet(t0);
          lastDataEnd = Math.max(lastDataEnd, t1);
        }
        if (r.session[k] !== lastSession && r.session[k] !== 0) {
          if (!binned || x0 - (lane.lastSessionX || -1e9) > 60) drawSession(r.session[k], x0, y);
          lane.lastSessionX = x0;
          lastSession = r.session[k];
        }
        if (binned) {
          const c = Math.max(0, Math.min(columns - 1, Math.floor(x0 - plotFrom)));
          const n = Math.min(65535, r.byteCount[k]);
          if (sends(k) && n > sentMax[c]) sentMax[c] = n;
          if (receives(k) && n > receivedMax[c]) receivedMax[c] = n;
          callsIn[c] |= 1 | (r.flags[k] & FLAG_FAILED ? 2 : 0) | (r.flags[k] & (FLAG_DIALOG | FLAG_LOG) ? 4 : 0);
          continue;
        }
        drawMark(k, x0, x1, y, mid);
        drawnMarks.push({ entry: k, lane: l, x0, x1, y0: y, y1: y + LANE });
      }
      lane.lastSessionX = undefined;
      // A silence running on past the right edge, to the next bytes moved.
      for (let j = end; j < e.length && j < end + 1000; ++j) {
        if (!isData(e[j])) continue;
        noteQuiet(r.start[e[j]]);
        break;
      }
      if (binned) {
        for (let c = 0; c < columns; ++c) {
          if (callsIn[c] === 0) continue;
          const x = plotFrom + c;
          context.fillStyle = callsIn[c] & 2 ? COLOURS.failed : COLOURS.call;
          context.fillRect(x, mid - 3, 1, 6);
          if (sentMax[c]) {
            context.fillStyle = COLOURS.sent;
            const h = barHeight(sentMax[c]);
            context.fillRect(x, mid - 4 - h, 1, h);
          }
          if (receivedMax[c]) {
            context.fillStyle = COLOURS.received;
            context.fillRect(x, mid + 4, 1, barHeight(receivedMax[c]));
          }
          if (callsIn[c] & 2) { context.fillStyle = COLOURS.failed; context.fillRect(x - 1, y + 2, 3, 3); }
          else if (callsIn[c] & 4) { context.fillStyle = COLOURS.dialog; context.fillRect(x, y + 2, 1, 3); }
        }
      }
      for (const [from, to] of quiet) drawQuiet(from, to, mid, l);
    }

    function drawLaneGround(l) {
      const y = laneTop(l);
      if (y === null) return;
      if (l % 2 === 1) {
        context.fillStyle = '#f7f9fc';
        context.fillRect(LABEL, y, width - RIGHT - LABEL, LANE);
      }
      context.strokeStyle = COLOURS.line;
      context.beginPath();
      context.moveTo(LABEL, y + LANE + 0.5);
      context.lineTo(width - RIGHT, y + LANE + 0.5);
      context.stroke();
    }

    function drawSession(n, x, y) {
      context.strokeStyle = COLOURS.muted;
      context.setLineDash([1, 2]);
      context.beginPath();
      context.moveTo(Math.round(x) - 0.5, y + 1);
      context.lineTo(Math.round(x) - 0.5, y + LANE - 1);
      context.stroke();
      context.setLineDash([]);
      context.fillStyle = COLOURS.muted;
      context.font = '10px "DejaVu Sans", sans-serif';
      context.textBaseline = 'alphabetic';
      context.fillText('s' + n, x + 2, y + 10);
    }

    function drawQuiet(from, to, mid, lane) {
      const x0 = Math.max(LABEL, xOf(from)), x1 = Math.min(width - RIGHT, xOf(to));
      if (x1 - x0 < 8) return;
      const label = 'quiet ' + duration(to - from);
      drawnQuiet.push({ lane, from, to, label });
      context.strokeStyle = COLOURS.quiet;
      context.setLineDash([3, 3]);
      context.beginPath();
      context.moveTo(x0 + 2, mid + 0.5);
      context.lineTo(x1 - 2, mid + 0.5);
      context.stroke();
      context.setLineDash([]);
      context.font = '10px "DejaVu Sans", sans-serif';
      const w = context.measureText(label).width;
      if (x1 - x0 > w + 12) {
        context.fillStyle = '#fff';
        context.fillRect((x0 + x1 - w) / 2 - 3, mid - 6, w + 6, 12);
        context.fillStyle = COLOURS.muted;
        context.textBaseline = 'middle';
        context.fillText(label, (x0 + x1 - w) / 2, mid + 1);
      }
    }

    function drawMark(k, x0, x1, y, mid) {
      const kind = r.kind[k], flags = r.flags[k];
      if (kind === KIND_PROCESS || kind === KIND_UNLOADED) {
        context.fillStyle = COLOURS.ink;
        context.fillRect(Math.round(x0), y + 3, 2, LANE - 6);
        context.font = '10px "DejaVu Sans", sans-serif';
        context.textBaseline = 'alphabetic';
        const label = kind === KIND_PROCESS ? 'loaded' : 'unloaded';
        const w = context.measureText(label).width;
        context.fillText(label, x0 + 4 + w > width - RIGHT ? x0 - 3 - w : x0 + 4, y + LANE - 4);
        return;
      }
      if (kind === KIND_DIALOG) {
        triangle(x0, y + 2, COLOURS.dialog);
        return;
      }
      context.fillStyle = flags & FLAG_FAILED ? COLOURS.failed
        : sends(k) ? COLOURS.sent : receives(k) ? COLOURS.received : COLOURS.call;
      context.fillRect(x0, mid - 3, x1 - x0, 6);
      const n = r.byteCount[k];
      if (n > 0) {
        const h = barHeight(n);
        const w = Math.max(2, Math.min(x1 - x0, 6));
        if (sends(k)) { context.fillStyle = COLOURS.sent; context.fillRect(x0, mid - 4 - h, w, h); }
        else { context.fillStyle = COLOURS.received; context.fillRect(x0, mid + 4, w, h); }
      }
      if (flags & FLAG_FAILED || flags & FLAG_SETTINGS_REFUSED) cross(x0, y + 5, COLOURS.failed);
      if (flags & FLAG_DIALOG) triangle(x0 + 6, y + 2, COLOURS.dialog);
      if (flags & FLAG_LOG) dot(x0 + 12, y + 5, flags & FLAG_DIVERGENCE ? COLOURS.failed : COLOURS.log);
      if (k === chosen) {
        context.strokeStyle = COLOURS.ink;
        context.lineWidth = 1.5;
        context.strokeRect(x0 - 2, y + 1.5, x1 - x0 + 4, LANE - 3);
        context.lineWidth = 1;
      }
    }

    function triangle(x, y, fill) {
      context.fillStyle = fill;
      context.beginPath();
      context.moveTo(x - 4, y);
      context.lineTo(x + 4, y);
      context.lineTo(x, y + 7);
      context.fill();
    }

    function cross(x, y, stroke) {
      context.strokeStyle = stroke;
      context.lineWidth = 2;
      context.beginPath();
      context.moveTo(x - 3, y - 3); context.lineTo(x + 3, y + 3);
      context.moveTo(x + 3, y - 3); context.lineTo(x - 3, y + 3);
      context.stroke();
      context.lineWidth = 1;
    }

    function dot(x, y, fill) {
      context.fillStyle = fill;
      context.beginPath();
      context.arc(x, y, 3, 0, 2 * Math.PI);
      context.fill();
    }

    function drawMatches() {
      context.fillStyle = COLOURS.match;
      let lastX = -1;
      for (let m = 0; m < matches.length; ++m) {
        const k = matches[m];
        const x = Math.round(xOf(r.start[k]));
        if (x < LABEL || x > width - RIGHT || x === lastX) continue;
        lastX = x;
        const y = laneTop(r.lane[k]);
        if (y === null) continue;
        context.fillRect(x - 1, y + LANE - 6, 3, 5);
      }
    }

    let pending = false;
    function draw() {
      pending = false;
      context.clearRect(0, 0, width, height);
      drawnMarks = [];
      drawnQuiet = [];
      for (let l = 0; l < lanes.length; ++l) drawLaneGround(l);
      drawAxis(false);
      for (let l = 0; l < lanes.length; ++l) drawLane(l);
      drawMatches();
      drawLabels();
      // The axis over the lanes, which scroll beneath it.
      context.fillStyle = '#fff';
      context.fillRect(0, 0, width, AXIS);
      drawAxis(true);
      $('range').textContent = seconds(span.from) + ' to ' + seconds(span.to) + ' (' + duration(span.to - span.from) +
        ' shown)';
    }
    function redraw() {
      if (!pending) { pending = true; requestAnimationFrame(draw); }
    }

    function zoom(factor, aroundX) {
      const t = tOf(aroundX);
      let length = (span.to - span.from) * factor;
      length = Math.max(5, Math.min(length, (whole.to - whole.from) * 1.5));
      const f = (t - span.from) / (span.to - span.from);
      span = { from: t - f * length, to: t - f * length + length };
      redraw();
    }

    // Shows entry k in the middle, close enough to see it as one call.
    function showEntry(k) {
      const length = Math.min(span.to - span.from, Math.max(r.duration[k] * 40, 2000));
      const centre = r.start[k] + r.duration[k] / 2;
      span = { from: centre - length / 2, to: centre + length / 2 };
      redraw();
    }

    function markAt(x, y) {
      let best = null, distance = 5;
      for (const m of drawnMarks) {
        if (y < m.y0 || y > m.y1) continue;
        // A call before a process's load or unload marker at the same place.
        const d = (x < m.x0 ? m.x0 - x : x > m.x1 ? x - m.x1 : 0) + (r.kind[m.entry] < KIND_NAMES.length ? 0 : 2);
        if (d < distance) { best = m; distance = d; }
      }
      return best;
    }

    // Where a mouse event is on the canvas, and whether inside it.
    function pointOf(event) {
      const box = canvas.getBoundingClientRect();
      const x = event.clientX - box.left, y = event.clientY - box.top;
      return { x, y, inside: x >= 0 && y >= 0 && x <= box.width && y <= box.height };
    }

    const tip = $('tip');
    let drag = null;
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      zoom(event.deltaY > 0 ? 1.25 : 0.8, pointOf(event).x);
    }, { passive: false });
    canvas.addEventListener('mousedown', (event) => {
      drag = { x: event.clientX, span: { ...span }, moved: false };
      canvas.classList.add('dragging');
    });
    window.addEventListener('mouseup', (event) => {
      if (drag && !drag.moved) {
        const p = pointOf(event);
        const m = markAt(p.x, p.y);
        if (m) choose(m.entry, true);
      }
      drag = null;
      canvas.classList.remove('dragging');
    });
    window.addEventListener('mousemove', (event) => {
      if (drag) {
        const dx = event.clientX - drag.x;
        if (Math.abs(dx) > 2) drag.moved = true;
        const dt = dx / plotWidth() * (drag.span.to - drag.span.from);
        span = { from: drag.span.from - dt, to: drag.span.to - dt };
        redraw();
        tip.hidden = true;
        return;
      }
      const p = pointOf(event);
      const m = p.inside ? markAt(p.x, p.y) : null;
      if (!m) { tip.hidden = true; return; }
      $('tip-lines').textContent = describe(m.entry);
      tip.hidden = false;
      const left = Math.min(event.clientX + 14, window.innerWidth - tip.offsetWidth - 8);
      tip.style.left = Math.max(4, left) + 'px';
      tip.style.top = Math.min(event.clientY + 14, window.innerHeight - tip.offsetHeight - 8) + 'px';
    });
    canvas.addEventListener('dblclick', (event) => {
      const p = pointOf(event);
      const m = markAt(p.x, p.y);
      if (m) showEntry(m.entry); else zoom(0.5, p.x);
    });
    $('whole').addEventListener('click', () => { span = { ...whole }; redraw(); });
    $('zoom-in').addEventListener('click', () => zoom(0.5, LABEL + plotWidth() / 2));
    $('zoom-out').addEventListener('click', () => zoom(2, LABEL + plotWidth() / 2));
    window.addEventListener('resize', () => { resize(); redraw(); renderRows(); });

    function describe(k) {
      const lane = r.lanes[r.lane[k]];
      const where = lane ? lane.label + ', ' + lane.sublabel : '';
      const head = (r.kind[k] < KIND_NAMES.length ? KIND_NAMES[r.kind[k]] : 'line ' + r.line[k]) + ' at ' +
        seconds(r.start[k]) + (r.duration[k] ? ', ' + duration(r.duration[k]) : '') + ' \u2014 ' + where +
        ' \u2014 line ' + r.line[k] + '\n';
      return head + linesOf(k);
    }

    // ---- The conversation ----

    const ROW = 20;
    const box = $('conversation');
    const rowsBox = $('rows');
    rowsBox.style.height = Math.max(1, rows.length) * ROW + 'px';
    // A short conversation takes only the room it needs.
    box.style.height = Math.min(300, Math.max(2, rows.length) * ROW + 4) + 'px';
    let asHex = false;
    const matchSet = new Set();
    let needleBytes = null;

    function rowOf(k) {
      let lo = 0, hi = rows.length;
      const t = r.start[k];
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (rowStarts[mid] < t) lo = mid + 1; else hi = mid;
      }
      for (let j = lo; j < rows.length && rowStarts[j] === t; ++j) if (rows[j] === k) return j;
      return Math.min(lo, rows.length - 1);
    }

    function renderRows() {
      const from = Math.max(0, Math.floor(box.scrollTop / ROW) - 5);
      const to = Math.min(rows.length, from + Math.ceil(box.clientHeight / ROW) + 10);
      rowsBox.textContent = '';
      if (rows.length === 0) {
        const empty = document.createElement('div');
        empty.className = 'row';
        empty.textContent = 'No call moved any bytes.';
        rowsBox.appendChild(empty);
        return;
      }
      for (let j = from; j < to; ++j) rowsBox.appendChild(rowElement(j));
    }

    function span_(className, text) {
      const s = document.createElement('span');
      s.className = className;
      s.textContent = text;
      return s;
    }

    function rowElement(j) {
      const k = rows[j];
      const write = sends(k);
      const div = document.createElement('div');
      div.className = 'row ' + (write ? 'sent' : 'received') + (r.flags[k] & FLAG_FAILED ? ' failed' : '') +
        (k === chosen ? ' chosen' : '');
      div.style.top = j * ROW + 'px';
      div.dataset.entry = String(k);
      const gap = j > 0 ? r.start[k] - (r.start[rows[j - 1]] + r.duration[rows[j - 1]]) : 0;
      if (j > 0 && gap > 100000) div.classList.add('quiet-before');
      div.appendChild(span_('time', r.handWritten ? 'line ' + r.line[k] : (r.start[k] / 1e6).toFixed(6)));
      div.appendChild(span_('gap', j === 0 || r.handWritten ? '' : '+' + duration(Math.max(0, gap))));
      const lane = r.lanes[r.lane[k]];
      div.appendChild(span_('lane', lane ? lane.label : ''));
      div.appendChild(span_('dir', write ? '\u2192' : '\u2190'));
      const bytes = bytesOf(k);
      const hit = matchSet.has(k) && needleBytes ? find(bytes, needleBytes, 0) : -1;
      const show = (b) => asHex ? hex(b, 400) : escaped(b, 400);
      if (hit < 0) {
        div.appendChild(span_('bytes', show(bytes)));
      } else {
        const end = hit + needleBytes.length;
        div.appendChild(span_('bytes', show(bytes.subarray(0, hit)) + (asHex && hit > 0 ? ' ' : '')));
        div.appendChild(span_('hit', show(bytes.subarray(hit, end))));
        div.appendChild(span_('bytes', (asHex && end < bytes.length ? ' ' : '') + show(bytes.subarray(end))));
      }
      div.title = (write ? 'sent by ' : 'received by ') + KIND_NAMES[r.kind[k]] + ', ' + r.byteCount[k] + ' bytes';
      return div;
    }

    box.addEventListener('scroll', renderRows);
    rowsBox.addEventListener('click', (event) => {
      const row = event.target.closest('.row');
      if (row && row.dataset.entry) choose(Number(row.dataset.entry), false);
    });
    $('hex').addEventListener('change', (event) => { asHex = event.target.checked; renderRows(); });

    // A click in one shows the same moment in the other.
    function choose(k, fromTimeline) {
      chosen = k;
      $('chosen').textContent = describe(k);
      if (!fromTimeline) showEntry(k);
      if (rows.length > 0) {
        const j = rowOf(k);
        const top = j * ROW;
        if (top < box.scrollTop || top > box.scrollTop + box.clientHeight - ROW)
          box.scrollTop = Math.max(0, top - box.clientHeight / 2);
      }
      renderRows();
      redraw();
    }

    // ---- Search ----

    function find(bytes, needle, from) {
      const n = needle.length;
      outer: for (let i = from; i + n <= bytes.length; ++i) {
        for (let j = 0; j < n; ++j) if (bytes[i + j] !== needle[j]) continue outer;
        return i;
      }
      return -1;
    }

    function needleOf(text, kind) {
      if (kind === 'hex') {
        const digits = text.replace(/0x/gi, '').replace(/[\s,:]/g, '');
        if (digits.length === 0 || digits.length % 2 || /[^0-9a-f]/i.test(digits)) return null;
        const out = new Uint8Array(digits.length / 2);
        for (let i = 0; i < out.length; ++i) out[i] = parseInt(digits.substr(2 * i, 2), 16);
        return out;
      }
      const unescaped = text.replace(/\\(x[0-9a-fA-F]{2}|[rnt0\\])/g, (m, e) =>
        e[0] === 'x' ? String.fromCharCode(parseInt(e.slice(1), 16))
          : { r: '\r', n: '\n', t: '\t', 0: '\0', '\\': '\\' }[e]);
      const out = [];
      for (const ch of unescaped) {
        const c = ch.codePointAt(0);
        if (c < 0x100) out.push(c); else for (const b of new TextEncoder().encode(ch)) out.push(b);
      }
      return out.length ? Uint8Array.from(out) : null;
    }

    $('search').addEventListener('submit', (event) => {
      event.preventDefault();
      needleBytes = needleOf($('needle').value, $('needle-kind').value);
      matchSet.clear();
      const found = [];
      if (needleBytes) {
        for (let j = 0; j < rows.length; ++j) {
          const k = rows[j];
          if (find(bytesOf(k), needleBytes, 0) >= 0) { found.push(k); matchSet.add(k); }
        }
      }
      matches = Int32Array.from(found);
      matchAt = -1;
      $('matches').textContent = needleBytes === null ? 'give a text, or hex digits in pairs'
        : matches.length === 0 ? 'no match' : matches.length + (matches.length === 1 ? ' call matches' : ' calls match');
      document.body.dataset.matches = String(matches.length);
      renderRows();
      redraw();
      if (matches.length > 0) step(1);
    });
    function step(direction) {
      if (matches.length === 0) return;
      matchAt = (matchAt + direction + matches.length) % matches.length;
      $('matches').textContent = (matchAt + 1) + ' of ' + matches.length + (matches.length === 1 ? ' match' : ' matches');
      choose(matches[matchAt], false);
    }
    $('next').addEventListener('click', () => step(1));
    $('previous').addEventListener('click', () => step(-1));

    // For the tests: what the last frame drew.
    window.portcheckView = {
      marks: () => drawnMarks.map((m) => ({ entry: m.entry, lane: m.lane, x: (m.x0 + m.x1) / 2, y: (m.y0 + m.y1) / 2,
        kind: r.kind[m.entry] < KIND_NAMES.length ? KIND_NAMES[r.kind[m.entry]] : String(r.kind[m.entry]),
        failed: (r.flags[m.entry] & FLAG_FAILED) !== 0, line: r.line[m.entry],
        marked: Object.entries({ refused: FLAG_SETTINGS_REFUSED, dialog: FLAG_DIALOG, log: FLAG_LOG,
          divergence: FLAG_DIVERGENCE }).filter(([, f]) => r.flags[m.entry] & f).map(([name]) => name) })),
      quiet: () => drawnQuiet.map((q) => ({ lane: q.lane, label: q.label })),
      lanes: () => r.lanes.map((l) => l.label + ' / ' + l.sublabel),
      chosen: () => (chosen < 0 ? 0 : r.line[chosen]),
    };

    resize();
    draw();
    renderRows();
  }

  const started = performance.now();
  unpack(document.getElementById('recording').textContent)
    .then((buffer) => {
      main(parse(buffer));
      requestAnimationFrame(() => {
        document.body.dataset.drawnMs = String(Math.round(performance.now() - started));
        document.body.dataset.ready = 'yes';
      });
    })
    .catch((error) => fail('This page cannot draw its recording: ' + error.message));
})();
