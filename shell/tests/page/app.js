// The window test's page: calls every command from inside the real web view and reports on the console,
// which the test reads from the program's output. "tutorial.json" chooses the mode: "mode:silent" never
// answers the close event; "mode:restart" restarts the program once.
import { addWith } from './add.js';

const log = (text) => console.log(`[kelmarn-test] ${text}`);
const shell = window.webkit.messageHandlers.kelmarn;
const call = (cmd, args = {}) => shell.postMessage({ cmd, args });
const base64 = (bytes) => btoa(String.fromCharCode(...bytes));

let failures = 0;
function check(name, ok, detail = '') {
  if (ok) {
    log(`PASS ${name}`);
  } else {
    failures += 1;
    log(`FAIL ${name} ${detail}`);
  }
}
async function rejects(promise) {
  try {
    await promise;
    return '';
  } catch (error) {
    return String(error && error.message ? error.message : error) || 'rejected';
  }
}

async function commands() {
  check('shell marker', window.__kelmarnShell && window.__kelmarnShell.version === '0.3.7');
  const text = 'Grüße aus Kelmarn — 狼 🐺 "quoted" \\ \n\t\u2028 \u0000 end';
  await call('save_write', { snapshot: text });
  check('save round trip', (await call('save_read')) === text);
  await call('save_backup');
  await call('save_clear');
  await call('save_clear');
  check('save cleared', (await call('save_read')) === null);
  await call('tutorial_write', { data: '{"step":2}' });
  check('tutorial round trip', (await call('tutorial_read')) === '{"step":2}');
  check('unknown command refused', (await rejects(call('format_disk'))).includes('unknown command'));
  check('missing argument refused', (await rejects(call('save_write', {}))) !== '');
  // A snapshot of a grown colony is several megabytes of JSON.
  const big = JSON.stringify({ world: 'ø'.repeat(3_000_000), rows: Array.from({ length: 20000 }, (_, i) => i) });
  const started = performance.now();
  await call('save_write', { snapshot: big });
  const written = performance.now();
  const back = await call('save_read');
  log(`large snapshot written in ${Math.round(written - started)} ms`);
  check('large snapshot round trip', back === big, `${back && back.length} of ${big.length}`);
  log(`large snapshot round trip took ${Math.round(performance.now() - started)} ms`);
  const writes = [];
  for (let i = 0; i < 10; i += 1) writes.push(call('save_write', { snapshot: `autosave ${i}` }));
  await Promise.all(writes);
  check('last of overlapping writes wins', (await call('save_read')) === 'autosave 9');
  await call('save_clear');

  const pixels = new Uint8Array(2 * 2 * 4).fill(200);
  const clipboard = await rejects(call('clipboard_write_image', { width: 2, height: 2, rgba: base64(pixels) }));
  check('clipboard image', clipboard === '', clipboard);
  check('clipboard size mismatch refused',
    (await rejects(call('clipboard_write_image', { width: 3, height: 2, rgba: base64(pixels) }))) !== '');
  check('update check fails cleanly', (await rejects(call('update_check'))).includes('no update host'));
}

async function pagePlatform() {
  check('streaming WebAssembly', (await addWith(2, 3)) === 5);
  const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  const answer = await new Promise((resolve) => {
    worker.onmessage = (event) => resolve(event.data);
    worker.onerror = (event) => resolve({ error: event.message || 'worker error' });
    worker.postMessage([20, 22]);
  });
  check('module worker with WebAssembly', answer.sum === 42, JSON.stringify(answer));
  worker.terminate();

  const idbBefore = await new Promise((resolve) => {
    const open = indexedDB.open('kelmarn', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('saves');
    open.onerror = () => resolve('none');
    open.onsuccess = () => {
      const get = open.result.transaction('saves').objectStore('saves').get('save');
      get.onsuccess = () => {
        resolve(get.result ? get.result.day : 'none');
        open.result.close();
      };
      get.onerror = () => resolve('none');
    };
  });
  // The second start of the test reads what the first one stored.
  log(`remembered ${localStorage.getItem('kelmarn.test') ?? 'none'} ${idbBefore}`);
  localStorage.setItem('kelmarn.test', 'kept');
  check('local storage', localStorage.getItem('kelmarn.test') === 'kept');
  const stored = await new Promise((resolve) => {
    const open = indexedDB.open('kelmarn', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('saves');
    open.onerror = () => resolve(`open failed ${open.error}`);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('saves', 'readwrite');
      tx.objectStore('saves').put({ day: 3 }, 'save');
      tx.oncomplete = () => {
        const get = db.transaction('saves').objectStore('saves').get('save');
        get.onsuccess = () => resolve(get.result && get.result.day);
        get.onerror = () => resolve('get failed');
      };
      tx.onerror = () => resolve('put failed');
    };
  });
  check('IndexedDB', stored === 3, String(stored));

  const fallback = await (await fetch('./assets/../../../etc/passwd')).text();
  check('unknown path answers the start page', fallback.includes('kelmarn-test-page'));
  const wasmType = (await fetch('./add.wasm')).headers.get('Content-Type');
  check('wasm type header', wasmType === 'application/wasm', wasmType);

  const violation = new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (event) => resolve(event.violatedDirective), { once: true });
    setTimeout(() => resolve('none'), 3000);
  });
  fetch('https://example.invalid/steal').catch(() => {});
  check('outside fetch blocked by policy', (await violation).startsWith('connect-src'));
}

async function main() {
  const mode = await call('tutorial_read');
  if (mode === 'mode:silent') {
    log('silent');
    return;
  }
  if (mode === 'mode:restart') {
    await call('tutorial_write', { data: 'mode:restarted' });
    log('restarting');
    await call('process_restart');
    return;
  }
  if (mode === 'mode:restarted') {
    log('restarted');
    window.addEventListener('kelmarn:save-and-quit', () => call('quit'));
    return;
  }
  let events = 0;
  window.addEventListener('kelmarn:save-and-quit', async () => {
    events += 1;
    log(`save-and-quit received ${events}`);
    await call('save_write', { snapshot: 'saved at quit' });
    await call('quit');
  });
  try {
    await commands();
    await pagePlatform();
  } catch (error) {
    failures += 1;
    log(`FAIL exception ${error}`);
  }
  document.getElementById('status').textContent = `done ${failures}`;
  log(`commands done ${failures}`);
}

main();
