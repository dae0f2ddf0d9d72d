// A headless Chromium driven over --remote-debugging-pipe: the DevTools
// protocol as JSON messages ended by a NUL byte, on the browser's file
// descriptors 3 (to it) and 4 (from it). No package needed.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const CHROMIUM = process.env.CHROMIUM || '/usr/lib/chromium/chromium';

class Browser {
  static async start({ width = 1280, height = 900 } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'view-chromium-'));
    const args = ['--headless=new', '--remote-debugging-pipe', '--user-data-dir=' + profile, '--no-first-run',
      '--no-default-browser-check', '--disable-gpu', '--disable-extensions', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--hide-scrollbars', '--mute-audio',
      '--font-render-hinting=none', '--window-size=' + width + ',' + height, 'about:blank'];
    // Root gets no sandbox, as in CI.
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(CHROMIUM, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    child.stderr.on('data', (d) => { browser.stderr += d; });
    await browser.send('Target.setDiscoverTargets', { discover: false });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.stderr = '';
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.buffer = '';
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
    child.on('exit', (code) => {
      for (const { reject } of this.waiting.values()) reject(new Error('chromium exited (' + code + '): ' + this.stderr));
      this.waiting.clear();
    });
  }

  receive(chunk) {
    this.buffer += chunk.toString('utf8');
    let end;
    while ((end = this.buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(this.buffer.slice(0, end));
      this.buffer = this.buffer.slice(end + 1);
      if (message.id !== undefined) {
        const call = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (!call) continue;
        if (message.error) call.reject(new Error(call.method + ': ' + message.error.message));
        else call.resolve(message.result);
      } else {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(listener) { this.listeners.push(listener); }

  // A new tab, its events collected: requests, errors, dialogs.
  async newPage({ width = 1280, height = 900 } = {}) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Network.enable');
    await page.send('Log.enable');
    await page.send('Performance.enable');
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    return page;
  }

  async close() {
    // Asked to close, it ends its helpers first; killed only if it hangs.
    this.send('Browser.close').catch(() => {});
    const ended = await Promise.race([this.exited.then(() => true), new Promise((r) => setTimeout(() => r(false), 5000))]);
    if (!ended) {
      this.child.kill('SIGKILL');
      await this.exited;
    }
    // Its helper processes may still be writing the profile a moment.
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (e) {
      console.log('note: the browser profile ' + this.profile + ' is left: ' + e.message);
    }
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.requests = [];
    this.errors = [];
    this.dialogs = [];
    browser.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Network.requestWillBeSent') this.requests.push(m.params.request.url);
      if (m.method === 'Runtime.exceptionThrown') this.errors.push(m.params.exceptionDetails.exception
        ? m.params.exceptionDetails.exception.description : m.params.exceptionDetails.text);
      if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'error')
        this.errors.push(m.params.args.map((a) => a.value || a.description).join(' '));
      if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') this.errors.push(m.params.entry.text);
      if (m.method === 'Page.javascriptDialogOpening') {
        this.dialogs.push(m.params.message);
        this.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
      }
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error('evaluate: ' + (exceptionDetails.exception ? exceptionDetails.exception.description : exceptionDetails.text));
    return result.value;
  }

  // Loads the file and waits until the page says it has drawn (or failed).
  async open(file, limitMs) {
    const started = Date.now();
    await this.send('Page.navigate', { url: 'file://' + path.resolve(file) });
    for (;;) {
      const state = await this.evaluate('document.body ? [document.body.dataset.ready, document.body.dataset.failed] : []');
      if (state[0] === 'yes') return Date.now() - started;
      if (state[1]) throw new Error('the page failed: ' + state[1]);
      if (Date.now() - started > limitMs) throw new Error('the page did not draw within ' + limitMs + ' ms');
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async mouse(type, x, y) {
    await this.send('Input.dispatchMouseEvent', { type, x, y, button: type === 'mouseMoved' ? 'none' : 'left', clickCount: 1 });
  }

  // The page down to its content's end, no empty space below.
  async screenshot(file) {
    const height = await this.evaluate('Math.ceil(document.querySelector("main").getBoundingClientRect().bottom)');
    const clip = { x: 0, y: 0, width: await this.evaluate('document.documentElement.clientWidth'), height, scale: 1 };
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', clip });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  async heapBytes() {
    const { metrics } = await this.send('Performance.getMetrics');
    const used = metrics.find((m) => m.name === 'JSHeapUsedSize');
    return used ? used.value : 0;
  }
}

module.exports = { Browser };
