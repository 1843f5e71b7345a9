// The page: the program's window image in a canvas, its text in the same font, the
// keyboard, the pointer, the wheel and files turned into the program's events, one frame
// per animation frame. With ?model=&frames=&keys=&seed= it draws that many frames the way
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
  F8: 11, KeypadPlus: 12, KeypadMinus: 13, Escape: 14, F12: 15, S: 16, U: 17, R: 18, V: 19,
  I: 20, M: 21, L: 22, Left: 23, Right: 24 };
// The keys that type no letter, by where they sit on the keyboard.
const CODES = {
  ArrowUp: Key.Up, ArrowLeft: Key.Left, ArrowRight: Key.Right, Space: Key.Space, Tab: Key.Tab,
  F1: Key.F1, F2: Key.F2, F3: Key.F3, F4: Key.F4, F5: Key.F5, F6: Key.F6, F7: Key.F7, F8: Key.F8,
  NumpadAdd: Key.KeypadPlus, NumpadSubtract: Key.KeypadMinus, Escape: Key.Escape, F12: Key.F12,
};
// The letters by the letter they type, as the desktop window takes them: the program's
// own, then those that stand for the keys a browser keeps for itself.
const LETTERS = {
  s: Key.S, u: Key.U, r: Key.R, v: Key.V, i: Key.I, m: Key.M, l: Key.L,
  t: Key.F1, o: Key.F2, z: Key.F3, x: Key.F4, p: Key.F5, h: Key.F6, w: Key.F7, g: Key.F8,
  n: Key.Tab, c: Key.F12,
};
const Pointer = { Down: 1, Up: 2, Move: 3 };
// platform::MouseButton (left 0, right 1, middle 2) by the browser's button number (left 0,
// middle 1, right 2), and each button's bit in a pointer event's `buttons`.
const BUTTONS = [0, 2, 1];
const BUTTON_BITS = [1, 4, 2];
// One notch of a wheel scrolls a page by about this much in most browsers and systems.
const NOTCH_PIXELS = 100;
const LINES_PER_NOTCH = 3;
// Where the page keeps the model files: the bundled examples and the files opened, which
// Left and Right step through as the desktop program steps through a model's folder.
const FOLDER = '/models';

const params = new URLSearchParams(location.search);
const snapshot = ['model', 'frames', 'keys', 'seed'].some((p) => params.has(p));
const importLimitMs = Number(params.get('importlimit')) > 0 ? Number(params.get('importlimit'))
  : DEFAULT_IMPORT_LIMIT_MS;
const benchFrames = params.has('bench') ? Math.max(1, Number(params.get('bench')) || 256) : 0;

const canvas = document.getElementById('window');
const context = canvas.getContext('2d', { alpha: false });
const messageLine = document.getElementById('message');
// What the tests and measurements read: the state, when the first frame was on the canvas
// (ms after navigation), frames drawn, messages shown, --bench lines, how long putting
// each of the last frames on the canvas took, and how many events wait for the program.
const page = { state: 'loading', firstFrameMs: 0, frames: 0, messages: [], bench: [], showMs: [],
  get waiting() { return events.length; } };
window.quintarra = page;

let core = null;
let stopped = false;
let messageTimer = 0;
let importProblem = '';
// Events wait here and reach the program one per frame, as in its own loop.
const events = [];
// The browser's bits of the buttons the program has been told are down.
let buttonsDown = 0;
// Pixels of a touchpad's scrolling not yet a whole notch.
let wheelPixels = 0;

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

// Puts `bytes` (null: nothing) at `path` in the folder, in the place of any file there.
function writeFile(path, bytes) {
  try { core.FS.unlink(path); } catch { /* not there */ }
  if (bytes) core.FS.writeFile(path, bytes);
}

function readFile(path) {
  try { return core.FS.readFile(path); } catch { return null; }
}

// The names in the folder in the program's order, byte by byte (they are ASCII).
function folderNames() {
  return core.FS.readdir(FOLDER).filter((name) => name !== '.' && name !== '..').sort();
}

// The list beside the picture shows the folder and the file shown; the page's title
// tells the file's place in the folder, as the program's window title does.
function showFolder() {
  const select = document.getElementById('folder');
  const shown = core.UTF8ToString(core._webModelPath());
  select.replaceChildren(...folderNames().map((name) =>
    new Option(name, name, false, `${FOLDER}/${name}` === shown)));
  const subject = core.UTF8ToString(core._webTitleSubject());
  document.title = subject ? `Quintarra - ${subject}` : 'Quintarra';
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

// Hands the next waiting event to the program; returns it. A file opened goes into the
// folder only now, so that files opened one after another under one name replace each
// other in order.
function handOverOneEvent() {
  // Of several pointer movements in a row only the last matters.
  while (events.length > 1 && events[0].pointer === Pointer.Move && events[1].pointer === Pointer.Move) {
    events.shift();
  }
  const event = events.shift();
  if (!event) return null;
  if (event.key) core._webKey(event.key);
  if (event.pointer) core._webPointer(event.pointer, event.x, event.y, event.button);
  if (event.notches) core._webWheel(event.x, event.y, event.notches);
  if (event.bytes !== undefined) {
    event.before = readFile(event.path);
    writeFile(event.path, event.bytes);
  }
  if (event.path) withString(event.path, (p) => core._webDrop(p));
  return event;
}

// After the program has taken `event`: a file it refused leaves the folder as it was, so
// that the folder holds only files that open; a new file shown shows in the list.
function afterEvent(event) {
  if (event.bytes !== undefined && !core._webDropOpened()) writeFile(event.path, event.before);
  if (event.path || event.key === Key.Left || event.key === Key.Right) showFolder();
}

function frame() {
  if (stopped) return;
  const event = handOverOneEvent();
  const quit = core._webFrame();
  ++page.frames;
  if (event) afterEvent(event);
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

// The program's key for a key event, or undefined. A letter counts by the letter it types,
// in any case; on a layout without Latin letters, by the Latin letter at its place.
function keyOf(event) {
  const typed = event.key?.length === 1 ? event.key.toLowerCase() : '';
  if (/^[a-z]$/.test(typed)) return LETTERS[typed];
  if (typed && /^Key[A-Z]$/.test(event.code)) return LETTERS[event.code.slice(3).toLowerCase()];
  return CODES[event.code];
}

function onKeyDown(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  if (event.target instanceof HTMLSelectElement || event.target instanceof HTMLInputElement) return;
  const key = keyOf(event);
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

// A button pressed or released in `event`, if any, as the program's event. A pointer
// reports its first button down and its last one up in pointerdown and pointerup, and
// the others in pointermove; a release is told only of a press the program was told of.
function buttonChange(event) {
  const bit = BUTTON_BITS[event.button];
  if (!bit) return;
  const down = (event.buttons & bit) !== 0;
  if (down === ((buttonsDown & bit) !== 0)) return;
  buttonsDown ^= bit;
  events.push({ pointer: down ? Pointer.Down : Pointer.Up, button: BUTTONS[event.button], ...windowPoint(event) });
}

// The wheel's turn in `event` as whole notches, negative away from the user. A wheel
// with notches sends an event of half a notch or more per notch, each at least one
// notch; a touchpad sends many small ones, which add up.
function notchesOf(event) {
  const perUnit = [1, NOTCH_PIXELS / LINES_PER_NOTCH, NOTCH_PIXELS][event.deltaMode] ?? 1;
  const pixels = event.deltaY * perUnit;
  if (pixels === 0) return 0;  // a sideways scroll
  if (Math.abs(pixels) >= NOTCH_PIXELS / 2) {
    wheelPixels = 0;
    return Math.sign(pixels) * Math.max(1, Math.round(Math.abs(pixels) / NOTCH_PIXELS));
  }
  if (Math.sign(pixels) !== Math.sign(wheelPixels)) wheelPixels = 0;
  wheelPixels += pixels;
  const notches = Math.trunc(wheelPixels / NOTCH_PIXELS);
  wheelPixels -= notches * NOTCH_PIXELS;
  return notches;
}

function listenToPointer() {
  // Every button drags (left turns or edits the lathe, right and middle pan), with the
  // pointer captured so that the drag goes on outside the canvas; a second finger on a
  // touch screen is no second button.
  canvas.addEventListener('pointerdown', (event) => {
    if (!event.isPrimary) return;
    canvas.focus();
    canvas.setPointerCapture(event.pointerId);
    buttonChange(event);
    event.preventDefault();
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!event.isPrimary) return;
    buttonChange(event);
    events.push({ pointer: Pointer.Move, button: 0, ...windowPoint(event) });
  });
  canvas.addEventListener('pointerup', (event) => {
    if (event.isPrimary) buttonChange(event);
  });
  // A pointer taken away (a touch turned into a gesture) releases what it held.
  canvas.addEventListener('pointercancel', (event) => {
    if (!event.isPrimary) return;
    for (let b = 0; b < 3; ++b) {
      if (buttonsDown & BUTTON_BITS[b]) events.push({ pointer: Pointer.Up, button: BUTTONS[b], ...windowPoint(event) });
    }
    buttonsDown = 0;
  });
  // The browser's menu for the right button, and its scrolling and pasting for the middle
  // one, stay off the canvas.
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('mousedown', (event) => { if (event.button === 1) event.preventDefault(); });
  canvas.addEventListener('auxclick', (event) => event.preventDefault());
  // The wheel zooms and never scrolls the page; with Ctrl it zooms the page, as the
  // browser's keys with Ctrl stay the browser's.
  canvas.addEventListener('wheel', (event) => {
    if (event.ctrlKey) return;
    event.preventDefault();
    const notches = notchesOf(event);
    if (notches && !stopped) events.push({ notches, ...windowPoint(event) });
  }, { passive: false });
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

// A file the user opened: into the folder and shown once the program takes it, or, when
// the program refuses it, the folder left as it was. A file of another format than 3DS
// goes into the folder as the import worker's list (null: none), under its own name.
async function openFile(name, bytes) {
  importProblem = '';
  if (IMPORTED.includes(extensionOf(name))) bytes = await importInWorker(name, bytes);
  events.push({ path: `${FOLDER}/${safeName(name)}`, bytes });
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

function listenToFolder() {
  const select = document.getElementById('folder');
  select.addEventListener('change', () => {
    events.push({ path: `${FOLDER}/${select.value}` });
    canvas.focus();
  });
}

// The bundled examples into the folder, but for those there already (`shown`, and files
// the user opened under their names meanwhile).
async function placeExamples(shown = null) {
  const names = await (await fetch('examples/index.json')).json();
  const files = await Promise.all(names.filter((name) => name !== shown).map(async (name) =>
    [name, await fetchExample(name)]));
  for (const [name, bytes] of files) {
    const path = `${FOLDER}/${name}`;
    if (!readFile(path)) writeFile(path, bytes);
  }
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
  core.FS.mkdir(FOLDER);
  const path = model ? `${FOLDER}/${modelName}` : null;
  if (path) writeFile(path, model);

  if (benchFrames) {
    withString(path, (p) => core._webBench(p, benchFrames));
    page.state = 'done';
    return;
  }
  // A snapshot's Left and Right step through the examples as --snapshot steps through the
  // examples' folder; the demo's first frame does not wait for them.
  if (snapshot) await placeExamples(modelName);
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
  listenToFolder();
  page.state = 'running';
  performance.mark('quintarra-started');
  frame();
  canvas.focus();
  showFolder();
  placeExamples(modelName).then(showFolder,
    (error) => showMessage(`the examples cannot be placed: ${error.message}`));
}

start().catch((error) => {
  page.state = 'failed';
  showMessage(`The demo cannot start: ${error.message}`);
});
