// The page's speed beside the native program's, in one run: --bench in headless Chromium
// and natively on the same processor core, one technique after another, the first frame
// after navigation, and the sizes of the module.
//   node bench.mjs NATIVE_BINARY [MODEL.3ds] [FRAMES] [CORE]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { servePage } from './serve.mjs';
import { chromiumFlags, findChromium } from './chromium.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const pageDir = path.join(root, 'build/web');
const [native, model = 'torus_knot.3ds', frames = '256', core = '2'] = process.argv.slice(2);
if (!native) {
  console.error('usage: node bench.mjs NATIVE_BINARY [MODEL.3ds] [FRAMES] [CORE]');
  process.exit(2);
}

function parseBench(lines) {
  const modes = {};
  for (const line of lines) {
    const match = /^mode (\d+) (\S+) median_ms ([\d.]+)/.exec(line);
    if (match) modes[match[1]] = { name: match[2], median: Number(match[3]) };
    const present = /^present median_ms ([\d.]+)/.exec(line);
    if (present) modes.present = { name: 'present', median: Number(present[1]) };
  }
  return modes;
}

function nativeBench() {
  const out = execFileSync('taskset', ['-c', core, native, '--bench', '--frames', frames,
    path.join(root, 'examples', model)], { env: { ...process.env, SDL_VIDEODRIVER: 'dummy' } });
  return parseBench(out.toString().split('\n'));
}

const server = await servePage(pageDir, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
// The browser's processes on the same core as the native run.
const browser = await chromium.launch({ executablePath: findChromium(), args: chromiumFlags });
const browserPid = browser.process?.()?.pid;

async function pageBench() {
  const page = await browser.newPage();
  await page.goto(`${base}?bench=${frames}&model=${model}`);
  await page.waitForFunction(() => window.quintarra?.state === 'done' || window.quintarra?.state === 'failed',
    null, { timeout: 300000 });
  const lines = await page.evaluate(() => window.quintarra.bench);
  await page.close();
  return parseBench(lines);
}

async function firstFrames(count, on = browser) {
  const times = [];
  for (let i = 0; i < count; ++i) {
    const page = await on.newPage();
    await page.goto(base);
    await page.waitForFunction(() => window.quintarra?.firstFrameMs > 0, null, { timeout: 30000 });
    times.push(await page.evaluate(() => window.quintarra.firstFrameMs));
    await page.close();
  }
  return times.sort((a, b) => a - b);
}

async function showCost() {
  const page = await browser.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.quintarra?.showMs.length >= 200, null, { timeout: 60000 });
  const times = await page.evaluate(() => [...window.quintarra.showMs].sort((a, b) => a - b));
  await page.close();
  return times[Math.floor(times.length / 2)];
}

function pinBrowser() {
  if (!browserPid) return;
  try {
    execFileSync('sh', ['-c', `for p in $(pgrep -P ${browserPid}) ${browserPid}; do taskset -a -p -c ${core} $p; done`],
      { stdio: 'ignore' });
  } catch { /* the browser runs unpinned */ }
}

// The machine's load, before and after: a shared machine's other work only ever adds time.
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ');
const loadBefore = load();
pinBrowser();
// Alternating runs, five of each, keeping each technique's lowest median: the machine may
// be shared, and other work only ever adds time.
const runs = { native: [], page: [] };
for (let round = 0; round < 5; ++round) {
  runs.native.push(nativeBench());
  pinBrowser();
  runs.page.push(await pageBench());
}
const best = (list, key) => Math.min(...list.map((r) => r[key]?.median ?? Infinity));
console.log(`model ${model}, ${frames} frames per technique, core ${core}; median ms per frame`);
console.log(`load average (1, 5, 15 minutes) ${loadBefore} before, ${load()} after`);
console.log('technique      native    page   ratio');
let worst = 0;
for (const key of [...Array(14).keys()].map(String).concat('present')) {
  const n = best(runs.native, key);
  const p = best(runs.page, key);
  const name = runs.native[0][key]?.name ?? key;
  if (key !== 'present') worst = Math.max(worst, p / n);
  console.log(`${name.padEnd(12)} ${n.toFixed(3).padStart(8)} ${p.toFixed(3).padStart(7)} ${(p / n).toFixed(2).padStart(7)}`);
}
console.log(`worst ratio ${worst.toFixed(2)}`);
const show = await showCost();
console.log(`putting a frame on the canvas (RGBA conversion, putImageData, the strip text), ms: median ${show.toFixed(3)}`);
const first = await firstFrames(7);
console.log(`first frame after navigation, browser on the bench's core, ms: median ${first[3].toFixed(1)}, all ${first.map((t) => t.toFixed(0)).join(' ')}`);
// And as a visitor's browser has it, free to use every core.
const free = await chromium.launch({ executablePath: findChromium(), args: chromiumFlags });
const freeFirst = await firstFrames(7, free);
await free.close();
console.log(`first frame after navigation, browser on every core, ms: median ${freeFirst[3].toFixed(1)}, all ${freeFirst.map((t) => t.toFixed(0)).join(' ')}`);
let raw = 0;
let gzipped = 0;
for (const file of ['quintarra.wasm', 'quintarra.js']) {
  const bytes = fs.readFileSync(path.join(pageDir, file));
  const packed = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzipped += packed;
  console.log(`${file} ${(bytes.length / 1024).toFixed(1)} KB, gzipped ${(packed / 1024).toFixed(1)} KB`);
}
console.log(`together ${(raw / 1024).toFixed(1)} KB, gzipped ${(gzipped / 1024).toFixed(1)} KB`);
await browser.close();
server.close();
