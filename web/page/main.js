// The page: the program's window image in a canvas, its text in the same font, the
// keyboard, the pointer and files turned into the program's events, one frame per
// animation frame. With ?model=&frames=&keys=&seed= it draws that many frames the way
// --snapshot does and stops; with ?bench=N it runs --bench.
import createQuintarra from './quintarra.js';

const WIDTH = 1200;
const HEIGHT = 705;
const DEFAULT_MODEL = 'torus_knot.3ds';
const FONT = '14px "DejaVu Sans Mono"';
// A file another format than 3DS goes to the import worker; one that takes longer fails
// (?importlimit=MS sets another limit).
const DEFAULT_IMPORT_LIMIT_MS = 15000;
const IMPORTED = ['.obj', '.stl', '.ply', '.gltf', '.glb', '.fbx', '.dae', '.off'];
const MESSAGE_MS = 8000;

// platform::Key
const Key = { Up: 1, Space: 2, Tab: 3, F1: 4, F2: 5, F3: 6, F4: 7, F5: 8, F6: 9, F7: 10,
  F8: 11, KeypadPlus: 12, KeypadMinus: 13, Escape: 14, F12: 15 };
const KEYS = {
  ArrowUp: Key.Up, Space: Key.Space, Tab: Key.Tab, F1: Key.F1, F2: Key.F2, F3: Key.F3,
  F4: Key.F4, F5: Key.F5, F6: Key.F6, F7: Key.F7, F8: Key.F8, NumpadAdd: Key.KeypadPlus,
  NumpadSubtract: Key.KeypadMinus, Escape: Key.Escape, F12: Key.F12,
  // The letters for the keys a browser may keep for itself.
  KeyT: Key.F1, KeyO: Key.F2, KeyZ: Key.F3, KeyX: Key.F4, KeyM: Key.F5, KeyH: Key.F6,
  KeyW: Key.F7, KeyG: Key.F8, KeyL: Key.Tab, KeyS: Key.F12,
};
const Pointer = { Down: 1, Up: 2, Move: 3 };

const params = new URLSearchParams(location.search);
const snapshot = ['model', 'frames', 'keys', 'seed'].some((p) => params.has(p));
const importLimitMs = Number(params.get('importlimit')) > 0 ? Number(params.get('importlimit'))
  : DEFAULT_IMPORT_LIMIT_MS;
const benchFrames = params.has('bench') ? Math.max(1, Number(params.get('bench')) || 256) : 0;

const canvas = document.getElementById('window');
const context = canvas.getContext('2d', { alpha: false });
const messageLine = document.getElementById('message');
// What the tests and measurements read: the state, when the first frame was on the canvas
// (ms after navigation), frames drawn, messages shown, --bench lines, and how long putting
// each of the last frames on the canvas took.
const page = { state: 'loading', firstFrameMs: 0, frames: 0, messages: [], bench: [], showMs: [] };
window.quintarra = page;

let core = null;
let stopped = false;
let messageTimer = 0;
let importProblem = '';
// Events wait here and reach the program one per frame, as in its own loop.
const events = [];
// Files the program has read; their copies in its file system go once it has.
const filesRead = [];

function showMessage(text) {
  page.messages.push(text);
  messageLine.textContent = text;
  messageLine.hidden = false;
  clearTimeout(messageTimer);
  if (!snapshot) messageTimer = setTimeout(() => { messageLine.hidden = true; }, MESSAGE_MS);
}

function cString(text) {
  const size = core.lengthBytesUTF8(text) + 1;
  const pointer = core._malloc(size);
  core.stringToUTF8(text, pointer, size);
  return pointer;
}

function withString(text, use) {
  if (text === null) return use(0);
  const pointer = cString(text);
  try { return use(pointer); } finally { core._free(pointer); }
}

function safeName(name) {
  const cleaned = name.replace(/[^A-Za-z0-9._-]/g, '_').slice(-120);
  return cleaned.replace(/^\.+/, '') || 'model';
}

function extensionOf(name) {
  const match = /\.[^.]*$/.exec(name.toLowerCase());
  return match ? match[0] : '';
}

// Puts a file where the program opens files; returns its path.
function placeFile(name, bytes) {
  const path = `/models/${safeName(name)}`;
  try { core.FS.unlink(path); } catch { /* not there */ }
  if (bytes) core.FS.writeFile(path, bytes);
  return path;
}

// --- drawing -------------------------------------------------------------------------

function drawWindow() {
  const pixels = core._webImage();
  const image = new ImageData(new Uint8ClampedArray(core.HEAPU8.buffer, pixels, WIDTH * HEIGHT * 4),
    WIDTH, HEIGHT);
  context.putImageData(image, 0, 0);
  // The glyphs over their white cells, each in its own cell as the program's font cells are.
  const cellWidth = core._webCellWidth();
  const cellHeight = core._webCellHeight();
  const baseline = core._webCellBaseline();
  context.font = FONT;
  context.fillStyle = '#000';
  context.textBaseline = 'alphabetic';
  const count = core._webTextCount();
  for (let i = 0; i < count; ++i) {
    const x = core._webTextX(i);
    const y = core._webTextY(i);
    const characters = core.UTF8ToString(core._webTextCharacters(i));
    context.save();
    context.beginPath();
    context.rect(x, y, characters.length * cellWidth, cellHeight);
    context.clip();
    for (let c = 0; c < characters.length; ++c) {
      if (characters[c] !== ' ') context.fillText(characters[c], x + c * cellWidth, y + baseline);
    }
    context.restore();
  }
  if (!page.firstFrameMs) page.firstFrameMs = performance.now();
}

function takeMessages() {
  for (let text = core._webMessage(); text; text = core._webMessage()) {
    const said = core.UTF8ToString(text);
    showMessage(importProblem ? `${said} (${importProblem})` : said);
    importProblem = '';
  }
}

// --- the frame loop --------------------------------------------------------------------

function handOverOneEvent() {
  // Of several pointer movements in a row only the last matters.
  while (events.length > 1 && events[0].pointer === Pointer.Move && events[1].pointer === Pointer.Move) {
    events.shift();
  }
  const event = events.shift();
  if (!event) return;
  if (event.key) core._webKey(event.key);
  if (event.pointer) core._webPointer(event.pointer, event.x, event.y);
  if (event.path) withString(event.path, (p) => core._webDrop(p));
  if (event.path) filesRead.push(event.path);
}

function frame() {
  if (stopped) return;
  handOverOneEvent();
  const quit = core._webFrame();
  ++page.frames;
  for (const path of filesRead.splice(0)) placeFile(path.slice('/models/'.length), null);
  const shown = performance.now();
  drawWindow();
  page.showMs.push(performance.now() - shown);
  if (page.showMs.length > 240) page.showMs.shift();
  takeMessages();
  if (quit) {
    stopped = true;
    page.state = 'stopped';
    showMessage('Stopped (Escape). Press Escape again to go on.');
    return;
  }
  requestAnimationFrame(frame);
}

function resume() {
  stopped = false;
  page.state = 'running';
  messageLine.hidden = true;
  requestAnimationFrame(frame);
}

// --- input -------------------------------------------------------------------------------

function savePicture() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  const name = `quintarra-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
    `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.png`;
  canvas.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }, 'image/png');
}

function onKeyDown(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  if (event.target instanceof HTMLSelectElement || event.target instanceof HTMLInputElement) return;
  const key = KEYS[event.code];
  if (!key) return;
  event.preventDefault();
  if (key === Key.Escape && stopped) return resume();
  if (stopped) return;
  if (key === Key.F12) return savePicture();
  events.push({ key });
}

function windowPoint(event) {
  const box = canvas.getBoundingClientRect();
  return {
    x: Math.floor((event.clientX - box.left) * WIDTH / box.width),
    y: Math.floor((event.clientY - box.top) * HEIGHT / box.height),
  };
}

function listenToPointer() {
  canvas.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    canvas.focus();
    canvas.setPointerCapture(event.pointerId);  // the drag goes on outside the canvas
    events.push({ pointer: Pointer.Down, ...windowPoint(event) });
    event.preventDefault();
  });
  canvas.addEventListener('pointermove', (event) => {
    events.push({ pointer: Pointer.Move, ...windowPoint(event) });
  });
  canvas.addEventListener('pointerup', (event) => {
    if (event.button !== 0) return;
    events.push({ pointer: Pointer.Up, ...windowPoint(event) });
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
}

// Reads a file of another format than 3DS in the import worker: the positions and
// triangles, welded and fitted, as the program's list, or null with the reason kept.
function importInWorker(name, bytes) {
  return new Promise((resolve) => {
    const worker = new Worker(new URL('./import_worker.js', import.meta.url), { type: 'module' });
    const finish = (list, problem) => {
      clearTimeout(timer);
      worker.terminate();
      if (problem) importProblem = problem;
      resolve(list);
    };
    const timer = setTimeout(() => finish(null, `reading it took longer than ${importLimitMs / 1000} s`),
      importLimitMs);
    worker.onmessage = ({ data }) => finish(data.list ?? null, data.problem ?? '');
    worker.onerror = (error) => { error.preventDefault(); finish(null, 'the import worker failed'); };
    worker.postMessage({ name, bytes }, [bytes.buffer]);
  });
}

async function openFile(name, bytes) {
  importProblem = '';
  if (IMPORTED.includes(extensionOf(name))) bytes = await importInWorker(name, bytes);
  events.push({ path: placeFile(name, bytes) });
}

function listenToFiles() {
  const input = document.getElementById('file');
  input.addEventListener('change', async () => {
    const file = input.files[0];
    input.value = '';
    if (file) await openFile(file.name, new Uint8Array(await file.arrayBuffer()));
    canvas.focus();
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    const file = event.dataTransfer?.files[0];
    if (file) await openFile(file.name, new Uint8Array(await file.arrayBuffer()));
  });
}

async function listExamples(current) {
  const select = document.getElementById('examples');
  const names = await (await fetch('examples/index.json')).json();
  for (const name of names) select.add(new Option(name, name, false, name === current));
  select.addEventListener('change', async () => {
    const name = select.value;
    const response = await fetch(`examples/${encodeURIComponent(name)}`);
    if (!response.ok) return showMessage(`${name} cannot be fetched`);
    await openFile(name, new Uint8Array(await response.arrayBuffer()));
    canvas.focus();
  });
}

// --- start ---------------------------------------------------------------------------------

async function fetchExample(name) {
  if (!/^[A-Za-z0-9_-][A-Za-z0-9._-]*\.3ds$/i.test(name)) throw new Error(`no bundled example ${name}`);
  // As the page's preload asks for it, so that the default model is fetched once.
  const response = await fetch(`examples/${name}`, { credentials: 'same-origin', mode: 'cors' });
  if (!response.ok) throw new Error(`no bundled example ${name}`);
  return new Uint8Array(await response.arrayBuffer());
}

function print(line) {
  if (benchFrames) page.bench.push(line);
  console.log(line);
}

async function start() {
  const modelName = params.get('model') ?? (snapshot ? null : DEFAULT_MODEL);
  // The module, the model and the font load side by side. The demo's first frames need
  // not wait for the font: every frame draws its text again.
  const font = document.fonts.load(FONT);
  const [module, model] = await Promise.all([
    createQuintarra({ print, printErr: (line) => console.warn(line) }),
    modelName ? fetchExample(modelName) : null,
    snapshot ? font : null,
  ]);
  core = module;
  page.core = core;
  performance.mark('quintarra-ready');
  core.FS.mkdir('/models');
  const path = model ? placeFile(modelName, model) : null;

  if (benchFrames) {
    withString(path, (p) => core._webBench(p, benchFrames));
    page.state = 'done';
    return;
  }
  if (snapshot) document.body.classList.add('snapshot');
  const seed = params.has('seed') ? Number(params.get('seed')) : NaN;
  const fixedSeed = Number.isInteger(seed) && seed >= 0 && seed <= 65535;
  if (params.has('seed') && !fixedSeed) throw new Error('seed is a number from 0 to 65535');
  const started = withString(path, (p) => withString(snapshot ? (params.get('keys') ?? '') : '',
    (k) => core._webStart(p, fixedSeed ? 1 : 0, fixedSeed ? seed : 0, k, 0)));
  takeMessages();
  if (started === 1) throw new Error(`${modelName}: Not an 3ds file or read error.`);
  if (started !== 0) throw new Error('the key list cannot be read');

  if (snapshot) {
    const frames = params.has('frames') ? Number(params.get('frames')) : 1;
    if (!Number.isInteger(frames) || frames < 1) throw new Error('frames is a whole number from 1');
    for (let i = 0; i < frames; ++i) core._webFrame();
    page.frames = frames;
    drawWindow();
    page.state = 'done';
    return;
  }
  document.addEventListener('keydown', onKeyDown);
  listenToPointer();
  listenToFiles();
  listExamples(modelName).catch((error) => showMessage(`the examples cannot be listed: ${error.message}`));
  page.state = 'running';
  performance.mark('quintarra-started');
  frame();
  canvas.focus();
}

start().catch((error) => {
  page.state = 'failed';
  showMessage(`The demo cannot start: ${error.message}`);
});
