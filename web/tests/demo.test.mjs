// The demo as a user has it: no console error, the keys (with the browser's own meaning
// of them suppressed), Escape, the lathe drag with the pointer captured, files opened with
// the button and dropped, a broken file refused with the model kept, a file that takes
// too long to read, a model larger than the store fitted into it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startBrowser, openPage, framesDrawn, texts, imageDigest, screenshot, root, shotDir } from './browser.mjs';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

const stripName = async (page) => (await texts(page)).find((t) => t.x === 10 && t.y === 10)?.text.trim();
const faceCount = (page) => page.evaluate(() => window.quintarra.core._coreFaceCount());
const messages = (page) => page.evaluate(() => window.quintarra.messages);

async function press(page, key, frames = 2) {
  await page.keyboard.press(key);
  await framesDrawn(page, frames);
}

// An OBJ grid of n x n squares on a wavy surface: 2 n^2 triangles.
function wavyGrid(n) {
  const lines = [];
  for (let j = 0; j <= n; ++j) {
    for (let i = 0; i <= n; ++i) {
      const x = i / n - 0.5, y = j / n - 0.5;
      lines.push(`v ${x} ${y} ${0.1 * Math.sin(8 * x) * Math.cos(8 * y)}`);
    }
  }
  for (let j = 0; j < n; ++j) {
    for (let i = 0; i < n; ++i) {
      const a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
      lines.push(`f ${a} ${b} ${d}`, `f ${a} ${d} ${c}`);
    }
  }
  return `${lines.join('\n')}\n`;
}

function writeFixture(name, contents) {
  const file = path.join(shotDir, name);
  fs.writeFileSync(file, contents);
  return file;
}

test('the page loads with no console error and turns the bundled example', async () => {
  const { page, errors } = await openPage(session);
  await framesDrawn(page, 5);
  assert.equal(await stripName(page), 'Textured Line - Env. Mapping');
  const first = await imageDigest(page);
  await framesDrawn(page, 2);
  assert.notEqual(await imageDigest(page), first, 'the model turns');
  const timing = await page.evaluate(() => window.quintarra.firstFrameMs);
  assert.ok(timing > 0);
  const bundled = fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.3ds')).sort();
  await page.waitForFunction((n) => document.querySelectorAll('#folder option').length === n, bundled.length);
  const names = await page.$$eval('#folder option', (options) => options.map((o) => o.value));
  assert.deepEqual(names, bundled);
  await screenshot(page, 'demo', { x: 0, y: 0, width: 1200, height: 1100 });
  assert.deepEqual(errors, []);
  await page.close();
});

test('keys: every command, the letters for the keys a browser keeps, none of the browser\'s meanings', async () => {
  const { page, errors } = await openPage(session);
  await page.focus('#window');
  await framesDrawn(page, 2);
  await page.evaluate(() => { window.notReloaded = true; });
  await press(page, 'Space');
  assert.equal(await stripName(page), 'Textured Line');
  await press(page, 'Space');
  assert.equal(await stripName(page), 'Simple line without z coord. interp.');
  await press(page, 'Space');
  assert.equal(await stripName(page), 'Nodes of object');
  // Tab draws lights and keeps the focus; Space does not scroll; F5 does not reload.
  await press(page, 'Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'window');
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  await press(page, 'F5');
  await press(page, 'F1');
  assert.equal(await page.evaluate(() => window.notReloaded), true);
  // The grid (G for F8) shows every technique's name in its tile.
  await press(page, 'g');
  const labels = (await texts(page)).map((t) => t.text.trim());
  assert.ok(labels.includes('Gouraud Shading') && labels.includes('Bump Mapping'), labels.join('|'));
  await screenshot(page, 'keys_grid', { x: 0, y: 0, width: 1200, height: 705 });
  await press(page, 'F8');
  // O steps the object like F2: the built-in shape has 108 faces, the tetrahedron 4.
  await press(page, 'o');
  assert.equal(await faceCount(page), 108);
  await press(page, 'F2');
  assert.equal(await faceCount(page), 4);
  for (const key of ['z', 'F3', 'x', 'F4', 'NumpadAdd', 'NumpadSubtract', 'p', 'h', 'w', 'F6', 'F7', 'n', 't', 'ArrowUp']) {
    await press(page, key, 1);
  }
  // Escape stops the demo and Escape again goes on. No frame need follow the stop, so
  // wait for the state rather than for a frame.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.quintarra.state === 'stopped');
  const stoppedAt = await page.evaluate(() => window.quintarra.frames);
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => window.quintarra.frames), stoppedAt);
  await press(page, 'Escape');
  assert.equal(await page.evaluate(() => window.quintarra.state), 'running');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the lathe drag moves a control point with the pointer captured, past the canvas too', async () => {
  const { page, errors } = await openPage(session);
  await page.focus('#window');
  for (let i = 0; i < 3; ++i) await press(page, 'F2');
  const pixel = (x, y) => page.evaluate(([px, py]) => {
    const core = window.quintarra.core;
    const at = core._webImage() + (py * 1200 + px) * 4;
    return Array.from(core.HEAPU8.slice(at, at + 3));
  }, [x, y]);
  // Control point 2 starts at (150, 90) in the panel at (800, 305): a red marker to the left
  // of its point.
  assert.deepEqual(await pixel(947, 395), [255, 0, 0]);
  const faces = await faceCount(page);
  await page.mouse.move(947, 395);
  await page.mouse.down();
  await page.mouse.move(990, 430, { steps: 4 });
  await framesDrawn(page, 8);
  await page.mouse.move(1290, 430);  // beyond the canvas: captured, and ignored
  await framesDrawn(page, 4);
  await page.mouse.up();
  await framesDrawn(page, 4);
  assert.deepEqual(await pixel(987, 430), [255, 0, 0], 'the marker where the pointer left it');
  assert.notDeepEqual(await pixel(947, 395), [255, 0, 0]);
  assert.equal(await faceCount(page), faces, 'the same lathe, reshaped');
  await screenshot(page, 'lathe_drag', { x: 0, y: 0, width: 1200, height: 705 });
  assert.deepEqual(errors, []);
  await page.close();
});

test('files: opened with the button, dropped, broken, too slow, and larger than the store', async () => {
  const { page, errors } = await openPage(session);
  await framesDrawn(page, 2);
  const knotFaces = await faceCount(page);

  // A 3DS file with the button goes through our reader.
  await page.setInputFiles('#file', path.join(root, 'examples/still_life.3ds'));
  await page.waitForFunction((n) => window.quintarra.core._coreFaceCount() !== n, knotFaces);
  const stillLifeFaces = await faceCount(page);

  // A dropped OBJ goes through the import worker; one of 20,000 triangles is fitted.
  const dropFile = async (name, contents) => {
    await page.evaluate(([fileName, text]) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], fileName));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [name, contents]);
  };
  await dropFile('grid.obj', wavyGrid(100));
  await page.waitForFunction((n) => window.quintarra.core._coreFaceCount() !== n, stillLifeFaces, { timeout: 20000 });
  const fitted = await faceCount(page);
  assert.ok(fitted <= 8333 && fitted > 4000, `fitted into ${fitted} faces`);
  await screenshot(page, 'dropped_obj', { x: 0, y: 0, width: 1200, height: 705 });

  // A small one fits as it is: 2 x 10 x 10 triangles.
  await page.setInputFiles('#file', writeFixture('small.obj', wavyGrid(10)));
  await page.waitForFunction(() => window.quintarra.core._coreFaceCount() === 200, null, { timeout: 20000 });

  // A broken file is refused with the message, and the model shown stays.
  await dropFile('broken.3ds', 'this is no model');
  await page.waitForFunction(() => window.quintarra.messages.length > 0);
  assert.match((await messages(page))[0], /^Not an 3ds file or read error\. .*broken\.3ds/);
  assert.equal(await page.isVisible('#message'), true);
  await dropFile('broken.stl', 'solid nothing\nfacet normal 0 0 1\nendsolid');
  await page.waitForFunction(() => window.quintarra.messages.length > 1, null, { timeout: 20000 });
  assert.match((await messages(page))[1], /^Cannot open .*broken\.stl: /);
  await framesDrawn(page, 2);
  assert.equal(await faceCount(page), 200);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a file whose reading passes the time limit only fails to open', async () => {
  const { page, errors } = await openPage(session, '?importlimit=200');
  await framesDrawn(page, 2);
  const faces = await faceCount(page);
  await page.setInputFiles('#file', writeFixture('large.obj', wavyGrid(700)));
  await page.waitForFunction(() => window.quintarra.messages.length > 0, null, { timeout: 20000 });
  assert.match((await messages(page))[0], /took longer than 0.2 s/);
  assert.equal(await faceCount(page), faces);
  assert.deepEqual(errors, []);
  await page.close();
});
