// The pages of portcheck view in a real browser (headless Chromium).
//   node view_page_test.js pages DIR    the small recordings' pages in DIR
//   node view_page_test.js budget DIR   the 64 MB pages: drawn within 10 s
//   node view_page_test.js scale DIR    a trace recorded at a scale on COM1
// Each page NAME.html lies beside its recording NAME.txt. What a page must
// show is read from the recording here, by the trace's documented line
// shapes, not from the checker's code.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { Browser } = require('./devtools_pipe');

const [mode, dir] = process.argv.slice(2);
let failures = 0;
function check(name, fn) {
  return fn().then(() => console.log('ok:   ' + name), (e) => { ++failures; console.log('FAIL: ' + name + ': ' + e.message); });
}

// What the recording holds, from its lines.
function oracle(file) {
  const lines = fs.readFileSync(file, 'latin1').split('\r\n');
  const calls = [];
  for (let n = 0; n < lines.length; ++n) {
    const line = lines[n];
    const call = /^[0-9.]+ pid \d+ tid \d+ (\w+) (?!begun |dialog up )/.exec(line);
    if (call) {
      // Its begun line, with only its own dialog between, is one of its lines.
      const head = /^[0-9.]+ (pid \d+ tid \d+ \w+) /.exec(line)[1];
      let back = n - 1;
      while (back >= 0 && lines[back].includes(head + ' dialog up ')) --back;
      const begun = back >= 0 && lines[back].includes(head + ' begun ') ? lines[back] : null;
      calls.push({ name: call[1], line: n + 1, text: line, begun, failed: / failed: 0x/.test(line), bytes: [] });
      continue;
    }
    const row = /^    (sent|received) +[0-9a-f]{4}  ((?:[0-9a-f]{2} )+)/.exec(line);
    if (row && calls.length) {
      const last = calls[calls.length - 1];
      last.direction = row[1];
      for (const h of row[2].trim().split(' ')) last.bytes.push(parseInt(h, 16));
    }
  }
  const sum = (d) => calls.filter((c) => c.direction === d).reduce((n, c) => n + c.bytes.length, 0);
  return { calls, sent: sum('sent'), received: sum('received'), data: calls.filter((c) => c.bytes.length > 0) };
}

// Control bytes as the conversation writes them.
function escaped(bytes) {
  const names = { 0x0d: '\\r', 0x0a: '\\n', 0x09: '\\t', 0x5c: '\\\\', 0x00: '\\0' };
  return bytes.map((c) => names[c] || (c < 0x20 || c >= 0x7f ? '\\x' + c.toString(16).padStart(2, '0')
    : String.fromCharCode(c))).join('');
}

async function openPage(browser, name, limitMs = 10000) {
  const page = await browser.newPage();
  const file = path.join(dir, name + '.html');
  const ms = await page.open(file, limitMs);
  return { page, ms, file };
}

// Only the page itself was asked for, and nothing went wrong in it.
function selfContained(page, file) {
  const outside = page.requests.filter((url) => url !== 'file://' + path.resolve(file));
  assert.deepStrictEqual(outside, [], 'requests outside the page');
  assert.deepStrictEqual(page.errors, [], 'script errors or refused loads');
  assert.deepStrictEqual(page.dialogs, [], 'dialogs');
}

async function rowsText(page) {
  return page.evaluate('[...document.querySelectorAll("#rows .row")].map((r) => r.querySelector(".dir").textContent + ' +
    '[...r.querySelectorAll(".bytes, .hit")].map((s) => s.textContent).join(""))');
}

async function pages(browser) {
  const recordings = ['trace-format-2', 'sessions-of-several-processes', 'hostile'];
  for (const name of recordings) {
    const expected = oracle(path.join(dir, name + '.txt'));
    await check(name + ': draws, asks for nothing outside, matches the recording', async () => {
      const { page, file } = await openPage(browser, name);
      selfContained(page, file);
      const body = await page.evaluate('({ ...document.body.dataset })');
      assert.strictEqual(Number(body.calls), expected.calls.length, 'calls');
      assert.strictEqual(Number(body.sent), expected.sent, 'bytes sent');
      assert.strictEqual(Number(body.received), expected.received, 'bytes received');
      assert.strictEqual(Number(body.failures), expected.calls.filter((c) => c.failed).length, 'failures');
      // Not blank: the canvas holds the colours of bytes each way.
      const colours = await page.evaluate('(() => { const c = document.getElementById("timeline");' +
        ' const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data; const s = new Set();' +
        ' for (let i = 0; i < d.length; i += 4) s.add(d[i] << 16 | d[i + 1] << 8 | d[i + 2]); return s.size; })()');
      assert.ok(colours > 8, 'the timeline has ' + colours + ' colours');
      // One mark per call at the whole recording's zoom, failures where they were.
      const marks = (await page.evaluate('portcheckView.marks()')).filter((m) => !/^\d+$/.test(m.kind));
      assert.deepStrictEqual(marks.map((m) => m.line).sort((a, b) => a - b), expected.calls.map((c) => c.line));
      assert.deepStrictEqual(marks.filter((m) => m.failed).map((m) => m.line),
        expected.calls.filter((c) => c.failed).map((c) => c.line));
      // The conversation: each data call's bytes, by direction, in order of time.
      const rows = await rowsText(page);
      const wanted = expected.data.slice().sort((a, b) => startOf(a) - startOf(b) || a.line - b.line)
        .map((c) => (c.direction === 'sent' ? '\u2192' : '\u2190') + escaped(c.bytes));
      assert.deepStrictEqual(rows, wanted);
      // Pointing at a failed call shows its own line.
      const failed = marks.find((m) => m.failed);
      if (failed) {
        const box = await page.evaluate('(() => { const r = document.getElementById("timeline").getBoundingClientRect(); return [r.left, r.top]; })()');
        await page.mouse('mouseMoved', box[0] + failed.x, box[1] + failed.y);
        const tip = await page.evaluate('document.getElementById("tip").hidden ? "" : document.getElementById("tip-lines").textContent');
        const call = expected.calls.find((c) => c.line === failed.line);
        assert.ok(tip.includes(call.text), 'the tip shows ' + JSON.stringify(tip));
        if (call.begun) assert.ok(tip.includes(call.begun + '\r\n'), 'the tip leaves out ' + call.begun);
      }
      await page.send('Page.close');
    });
  }

  await check('the conversation and the timeline follow each other', async () => {
    const expected = oracle(path.join(dir, 'sessions-of-several-processes.txt'));
    const { page } = await openPage(browser, 'sessions-of-several-processes');
    const ping = expected.data.find((c) => escaped(c.bytes) === 'PING\\r\\n');
    // A row clicked: the timeline shows that call, close enough to see it among its neighbours, and chooses it.
    await page.evaluate(`[...document.querySelectorAll('#rows .row')].find((r) => r.textContent.endsWith('PING\\\\r\\\\n')).click()`);
    await page.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
    assert.strictEqual(await page.evaluate('portcheckView.chosen()'), ping.line, 'chosen');
    const shown = (await page.evaluate('portcheckView.marks()')).filter((m) => !/^\d+$/.test(m.kind));
    assert.ok(shown.some((m) => m.line === ping.line) && shown.length < 6, 'the timeline shows ' + shown.map((m) => m.line));
    // A mark clicked: the conversation's row of that call is chosen.
    await page.evaluate("document.getElementById('whole').click()");
    await page.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
    const late = expected.data.find((c) => escaped(c.bytes) === 'late\\r\\n');
    const mark = (await page.evaluate('portcheckView.marks()')).find((m) => m.line === late.line);
    const box = await page.evaluate('(() => { const r = document.getElementById("timeline").getBoundingClientRect(); return [r.left, r.top]; })()');
    await page.mouse('mousePressed', box[0] + mark.x, box[1] + mark.y);
    await page.mouse('mouseReleased', box[0] + mark.x, box[1] + mark.y);
    const row = await page.evaluate('document.querySelector("#rows .row.chosen .bytes").textContent');
    assert.strictEqual(row, 'late\\r\\n');
    await page.send('Page.close');
  });

  await check('hostile: the recording\'s markup shows as text and runs nothing', async () => {
    const { page, file } = await openPage(browser, 'hostile');
    selfContained(page, file);
    const seen = await page.evaluate('({ images: document.images.length, scripts: document.scripts.length,' +
      ' elements: document.querySelectorAll("b, img, iframe, object").length,' +
      ' header: document.getElementById("header").textContent, rows: document.getElementById("rows").textContent })');
    assert.strictEqual(seen.images, 0, 'images');
    assert.strictEqual(seen.elements, 0, 'elements from the recording');
    assert.strictEqual(seen.scripts, 2, 'scripts');
    assert.ok(seen.header.includes('program "C:\\\\Plant\\\\<img src=x onerror=alert(1)>\\\\line3.exe"'), seen.header);
    assert.ok(seen.header.includes('<script>alert(2)</script>'), seen.header);
    assert.ok(seen.rows.includes('</script><img src=x onerror=alert(1)>'), seen.rows);
    // The failed read's dialog and log entry, shown in its lines as text.
    const marks = await page.evaluate('portcheckView.marks()');
    const failed = marks.find((m) => m.failed);
    const box = await page.evaluate('(() => { const r = document.getElementById("timeline").getBoundingClientRect(); return [r.left, r.top]; })()');
    await page.mouse('mousePressed', box[0] + failed.x, box[1] + failed.y);
    await page.mouse('mouseReleased', box[0] + failed.x, box[1] + failed.y);
    const chosen = await page.evaluate('document.getElementById("chosen").textContent');
    assert.ok(chosen.includes('log entry  "  <script>alert(4)</script> ReadFile error'), chosen);
    assert.deepStrictEqual(page.dialogs, [], 'dialogs');
    await page.send('Page.close');
  });

  await check('search: every call whose bytes hold the text or the bytes, marked', async () => {
    const name = 'sessions-of-several-processes';
    const expected = oracle(path.join(dir, name + '.txt'));
    const { page } = await openPage(browser, name);
    for (const [needle, kind, wanted] of [['\\r\\n', 'text', [0x0d, 0x0a]], ['0d 0A', 'hex', [0x0d, 0x0a]],
      ['onerror', 'text', [...Buffer.from('onerror')]], ['ff fe', 'hex', [0xff, 0xfe]]]) {
      const count = expected.data.filter((c) => Buffer.from(c.bytes).includes(Buffer.from(wanted))).length;
      await page.evaluate(`(() => { document.getElementById('needle').value = ${JSON.stringify(needle)};
        document.getElementById('needle-kind').value = '${kind}';
        document.getElementById('search').requestSubmit(); })()`);
      assert.strictEqual(Number(await page.evaluate('document.body.dataset.matches')), count, needle);
      if (count > 0) {
        const hit = await page.evaluate('document.querySelector("#rows .row.chosen .hit")?.textContent');
        assert.strictEqual(hit, escaped(wanted), 'the chosen row marks ' + needle);
      }
    }
    await page.send('Page.close');
  });

  await check('marks: refused settings, a dialog, a log entry, a divergence and a silence where they were', async () => {
    const { page, file } = await openPage(browser, 'marks');
    selfContained(page, file);
    const marked = (await page.evaluate('portcheckView.marks()')).filter((m) => m.marked.length > 0)
      .sort((a, b) => a.line - b.line).map((m) => m.kind + ' at line ' + m.line + ': ' + m.marked.join(' '));
    assert.deepStrictEqual(marked, ['SetCommState32 at line 4: refused log', '100 at line 9: dialog',
      'ReadComm32 at line 10: dialog', 'WriteComm32 at line 12: log divergence']);
    // The write that ended at 0.051200 s, then nothing moved until 2.201400 s.
    const quiet = await page.evaluate('portcheckView.quiet()');
    assert.deepStrictEqual(quiet.map((q) => q.label), ['quiet 2.150 s']);
    await page.send('Page.close');
  });

  await check('hand-written: its lines as calls in their order, the bytes as written', async () => {
    const { page, file } = await openPage(browser, 'hand-written');
    selfContained(page, file);
    const body = await page.evaluate('({ ...document.body.dataset })');
    assert.deepStrictEqual([body.calls, body.sent, body.received], ['6', '4', '34']);
    assert.deepStrictEqual(await rowsText(page), ['\u2192W\\r', '\u2190ST,GS,  12.5 kg\\r\\n', '\u2192W\\r',
      '\u2190ST,GS,', '\u2190  12.7 kg\\r\\n']);
    await page.send('Page.close');
  });

  await check('many processes: a lane each, drawn as they scroll into sight', async () => {
    const { page, file } = await openPage(browser, 'many-processes');
    selfContained(page, file);
    const lanes = await page.evaluate('portcheckView.lanes().length');
    assert.strictEqual(lanes, 3000, 'lanes');
    const last = lanes - 1;
    const before = await page.evaluate(`portcheckView.marks().some((m) => m.lane === ${last})`);
    await page.evaluate('(() => { const b = document.getElementById("canvas-box"); b.scrollTop = b.scrollHeight; })()');
    await page.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
    const after = await page.evaluate(`portcheckView.marks().filter((m) => m.lane === ${last}).length`);
    assert.ok(!before && after > 0, 'the last lane: ' + before + ', then ' + after + ' marks');
    const canvas = await page.evaluate('document.getElementById("timeline").height');
    assert.ok(canvas <= 1000, 'the canvas is ' + canvas + ' pixels tall');
    await page.send('Page.close');
  });

  await check('screenshot: the page as docs/view.md shows it, a failed call chosen', async () => {
    const { page } = await openPage(browser, 'trace-format-2');
    const failed = (await page.evaluate('portcheckView.marks()')).find((m) => m.failed);
    const box = await page.evaluate('(() => { const r = document.getElementById("timeline").getBoundingClientRect(); return [r.left, r.top]; })()');
    await page.mouse('mousePressed', box[0] + failed.x, box[1] + failed.y);
    await page.mouse('mouseReleased', box[0] + failed.x, box[1] + failed.y);
    await page.mouse('mouseMoved', 5, 5);
    await page.screenshot(path.join(dir, 'view.png'));
    assert.ok(fs.statSync(path.join(dir, 'view.png')).size > 20000, 'a blank screenshot');
    await page.send('Page.close');
  });
}

function startOf(call) { return Number(/^([0-9.]+)/.exec(call.text)[1]); }

async function budget(browser) {
  for (const name of ['full-size-long', 'full-size-short']) {
    await check(name + ': a 64 MB recording drawn within 10 s, the page no larger', async () => {
      const recording = fs.statSync(path.join(dir, name + '.txt')).size;
      const { page, ms, file } = await openPage(browser, name, 10000);
      selfContained(page, file);
      const size = fs.statSync(file).size;
      const heap = await page.heapBytes();
      const drawn = await page.evaluate('document.body.dataset.drawnMs');
      console.log(`[ figures ] ${name}: recording ${recording} bytes, page ${size} bytes, drawn in ${ms} ms ` +
        `(${drawn} ms in the page), JS heap ${(heap / 1048576).toFixed(1)} MB`);
      assert.ok(size <= recording, 'page ' + size + ' bytes');
      assert.ok(ms <= 10000, 'drawn in ' + ms + ' ms');
      // Zoomed in, then out: one frame's marks never exceed a few per pixel.
      const counts = await page.evaluate(`(() => { const out = [portcheckView.marks().length];
        for (let i = 0; i < 12; ++i) document.getElementById('zoom-in').click();
        return new Promise((done) => requestAnimationFrame(() => { out.push(portcheckView.marks().length); done(out); })); })()`);
      assert.ok(counts.every((n) => n < 5000), 'marks drawn: ' + counts);
      assert.ok(counts[1] > 0, 'nothing drawn zoomed in');
      await page.send('Page.close');
    });
  }
}

async function scale(browser) {
  await check('scale: a trace recorded at a scale on COM1 shows COM1 and its answers as text', async () => {
    const { page, file } = await openPage(browser, 'scale-trace');
    selfContained(page, file);
    const lanes = await page.evaluate('portcheckView.lanes()');
    assert.ok(lanes.some((l) => l.startsWith('COM1 /')), 'lanes: ' + lanes);
    const rows = await rowsText(page);
    const received = rows.filter((r) => r.startsWith('\u2190')).map((r) => r.slice(1)).join('');
    assert.ok(received.includes('ST,GS,  12.5 kg\\r\\n'), 'received: ' + received);
    await page.screenshot(path.join(dir, 'scale-trace.png'));
    await page.send('Page.close');
  });
}

(async () => {
  const browser = await Browser.start();
  try {
    await { pages, budget, scale }[mode](browser);
  } finally {
    await browser.close();
  }
  console.log(failures === 0 ? 'all passed' : failures + ' failed');
  process.exit(failures === 0 ? 0 : 1);
})().catch((e) => { console.log('FAIL: ' + e.stack); process.exit(1); });
