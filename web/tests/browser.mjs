// What the page's tests share: the built page served on a free localhost port, one
// headless Chromium (Debian's, or the one CHROMIUM names) driven by playwright-core, and
// pages that record every console error.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { servePage } from '../tools/serve.mjs';
import { chromiumFlags, findChromium } from '../tools/chromium.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = path.join(root, 'build/web');
// Screenshots of the tests, to be looked at.
export const shotDir = path.join(root, 'build/web-test');

export async function startBrowser() {
  if (!fs.existsSync(path.join(pageDir, 'index.html'))) throw new Error('build the page first: scripts/web build');
  fs.mkdirSync(shotDir, { recursive: true });
  const server = await servePage(pageDir, 0);
  const browser = await chromium.launch({ executablePath: findChromium(), args: chromiumFlags });
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    base,
    browser,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// A page at `query`, its console errors and uncaught exceptions in `errors`, once the
// page has started (or failed to).
export async function openPage(session, query = '', viewport = { width: 1200, height: 1100 }) {
  const page = await session.browser.newPage({ viewport, acceptDownloads: true });
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(session.base + query);
  await page.waitForFunction(() => window.quintarra && window.quintarra.state !== 'loading', null,
    { timeout: 30000 });
  return { page, errors };
}

export async function framesDrawn(page, count) {
  const start = await page.evaluate(() => window.quintarra.frames);
  await page.waitForFunction((n) => window.quintarra.frames >= n, start + count, { timeout: 30000 });
}

// The texts the program has on its window image now.
export function texts(page) {
  return page.evaluate(() => {
    const core = window.quintarra.core;
    const out = [];
    for (let i = 0, n = core._webTextCount(); i < n; ++i) {
      out.push({ x: core._webTextX(i), y: core._webTextY(i),
        text: core.UTF8ToString(core._webTextCharacters(i)) });
    }
    return out;
  });
}

// The window image's bytes (RGBA) as the program holds it now, as a hex digest.
export function imageDigest(page) {
  return page.evaluate(async () => {
    const core = window.quintarra.core;
    const bytes = core.HEAPU8.slice(core._webImage(), core._webImage() + 1200 * 705 * 4);
    const digest = await crypto.subtle.digest('SHA-256', bytes);
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
  });
}

export async function screenshot(page, name, clip) {
  const file = path.join(shotDir, `${name}.png`);
  await page.screenshot({ path: file, clip });
  return file;
}

// The box around the pixels of the frame (below the 30-pixel strip) that differ from its
// top left pixel, the background: { x0, y0, x1, y1 }, inclusive.
export function drawnBox(page) {
  return page.evaluate(() => {
    const core = window.quintarra.core;
    const pixels = core.HEAPU8.subarray(core._webImage(), core._webImage() + 1200 * 705 * 4);
    const background = pixels.subarray(30 * 1200 * 4, 30 * 1200 * 4 + 3);
    const box = { x0: 1200, y0: 705, x1: -1, y1: -1 };
    for (let y = 30; y < 705; ++y) {
      for (let x = 0; x < 1200; ++x) {
        const i = (y * 1200 + x) * 4;
        if (pixels[i] === background[0] && pixels[i + 1] === background[1] && pixels[i + 2] === background[2]) continue;
        box.x0 = Math.min(box.x0, x); box.x1 = Math.max(box.x1, x);
        box.y0 = Math.min(box.y0, y); box.y1 = Math.max(box.y1, y);
      }
    }
    return box;
  });
}

// Once every event the page has taken has reached the program, and the frame after it is
// on the canvas.
export async function settled(page) {
  await page.waitForFunction(() => window.quintarra.waiting === 0, null, { timeout: 30000 });
  await framesDrawn(page, 2);
}
