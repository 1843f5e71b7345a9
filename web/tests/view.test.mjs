// Taking hold of the model in the page as in the desktop window: the drags of every button
// with the pointer captured, the wheel, the view keys and the overlay, Left and Right
// through the page's folder of models, and every key and button kept from the browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startBrowser, openPage, framesDrawn, texts, imageDigest, drawnBox, settled, screenshot, root, shotDir } from './browser.mjs';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

// platform::Key
const Key = { Tab: 3, F1: 4, F2: 5, F3: 6, F4: 7, F5: 8, F6: 9, F7: 10, F8: 11, S: 16, U: 17, R: 18,
  V: 19, I: 20, M: 21, L: 22, Left: 23, Right: 24 };

async function press(page, key) {
  await page.keyboard.press(key);
  await settled(page);
}

async function drag(page, from, to, button = 'left') {
  await page.mouse.move(...from);
  await page.mouse.down({ button });
  await page.mouse.move(...to, { steps: 5 });
  await page.mouse.up({ button });
  await settled(page);
}

// The overlay's lines, top down, as the program wrote them on the window image.
async function overlay(page) {
  return (await texts(page)).filter((t) => t.x === 10 && t.y >= 40).sort((a, b) => a.y - b.y)
    .map((t) => t.text.trim());
}

// The model held still, so that a frame is the same from one animation frame to the next.
async function holdStill(page) {
  await press(page, 's');
  await press(page, 's');
  const still = await imageDigest(page);
  await framesDrawn(page, 3);
  assert.equal(await imageDigest(page), still, 'the model is still');
  return still;
}

const shifted = (box, dx, dy) => ({ x0: box.x0 + dx, y0: box.y0 + dy, x1: box.x1 + dx, y1: box.y1 + dy });
function assertNear(actual, expected, slack, what) {
  for (const edge of ['x0', 'y0', 'x1', 'y1']) {
    assert.ok(Math.abs(actual[edge] - expected[edge]) <= slack,
      `${what}: ${JSON.stringify(actual)} against ${JSON.stringify(expected)}`);
  }
}

test('a left drag turns the model, right and middle drags pan it, the wheel zooms about the pointer, and R gives back the start frame', async () => {
  const { page, errors } = await openPage(session);
  await page.focus('#window');
  const start = await holdStill(page);

  await drag(page, [600, 350], [700, 380]);
  assert.notEqual(await imageDigest(page), start, 'the drag turned the model');
  await press(page, 'r');
  assert.equal(await imageDigest(page), start, 'R: the start frame, bit for bit');

  // Fitted, the whole model is inside the frame, so its box shows every move.
  await press(page, 'v');
  const fitted = await drawnBox(page);
  assert.ok(fitted.x0 > 0 && fitted.y0 > 30 && fitted.x1 < 1199 && fitted.y1 < 704, JSON.stringify(fitted));
  for (const [button, dx, dy] of [['right', 80, -40], ['middle', -60, -30]]) {
    await drag(page, [600, 350], [600 + dx, 350 + dy], button);
    assertNear(await drawnBox(page), shifted(fitted, dx, dy), 1, `a ${button} drag pans with the pointer`);
    await press(page, 'v');  // no pan
    assert.deepEqual(await drawnBox(page), fitted);
  }

  // A pan released beyond the canvas ends there: the pointer moving afterwards pans nothing.
  await page.mouse.move(600, 350);
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(620, 900, { steps: 3 });
  await page.mouse.up({ button: 'right' });
  await settled(page);
  const released = await imageDigest(page);
  await page.mouse.move(500, 300, { steps: 3 });
  await settled(page);
  assert.equal(await imageDigest(page), released, 'no pan after the release');
  await press(page, 'v');

  // One notch towards the user zooms out by 0.8 about the pointer: the point under it stays.
  const [px, py] = [Math.round((fitted.x0 + fitted.x1) / 2) + 40, Math.round((fitted.y0 + fitted.y1) / 2) - 30];
  await page.mouse.move(px, py);
  await page.mouse.wheel(0, 100);
  await settled(page);
  const scaled = (v, p) => Math.round(p + (v - p) * 0.8);
  assertNear(await drawnBox(page), { x0: scaled(fitted.x0, px), y0: scaled(fitted.y0, py),
    x1: scaled(fitted.x1, px), y1: scaled(fitted.y1, py) }, 2, 'the wheel zooms about the pointer');

  await press(page, 'r');
  assert.equal(await imageDigest(page), start, 'R after turns, pans and zooms: the start frame');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the wheel: each event of a notched wheel at least a notch, a touchpad\'s small steps added up', async () => {
  const { page, errors } = await openPage(session);
  await page.focus('#window');
  await press(page, 'i');
  const scale = async () => Number(/\(scale ([0-9.e+]+)\)/.exec((await overlay(page))[5])[1]);
  const startScale = await scale();
  const cases = [
    { wheel: [{ deltaY: -100 }], factor: 1.2 },
    { wheel: [{ deltaY: -53 }], factor: 1.2 },
    { wheel: [{ deltaY: 120 }], factor: 0.8 },
    { wheel: [{ deltaY: -240 }], factor: 1.2 * 1.2 },
    { wheel: [{ deltaY: -3, deltaMode: 1 }], factor: 1.2 },
    { wheel: [{ deltaY: -1, deltaMode: 2 }], factor: 1.2 },
    { wheel: Array(10).fill({ deltaY: -12 }), factor: 1.2 },
    { wheel: [{ deltaY: -40 }, { deltaY: 40 }, { deltaY: -40 }], factor: 1 },
    { wheel: [{ deltaY: 0, deltaX: -100 }], factor: 1 },
  ];
  for (const { wheel, factor } of cases) {
    await press(page, 'r');
    const prevented = await page.evaluate((steps) => steps.map((step) => {
      const event = new WheelEvent('wheel', { ...step, clientX: 600, clientY: 350, bubbles: true, cancelable: true });
      document.getElementById('window').dispatchEvent(event);
      return event.defaultPrevented;
    }), wheel);
    await settled(page);
    assert.deepEqual(prevented, wheel.map(() => true), 'no wheel scrolls the page');
    const ratio = (await scale()) / startScale;
    assert.ok(Math.abs(ratio - factor) < 0.003, `${JSON.stringify(wheel)}: x ${ratio}, not x ${factor}`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('S, U, V and I: the spin, the up axis and the fit as the overlay tells them, drawn on the canvas', async () => {
  const { page, errors } = await openPage(session);
  await page.focus('#window');
  await press(page, 'i');
  let lines = await overlay(page);
  assert.equal(lines[0], 'torus_knot.3ds  3DS');
  assert.equal(lines[3], 'technique 11 Textured Line - Env. Mapping');
  assert.match(lines[5], /^spin tumble {2}up -Z {2}zoom 1 /);
  // The page draws the overlay's glyphs on the canvas: dark pixels in its white cells.
  const dark = await page.evaluate(() => {
    const pixels = document.getElementById('window').getContext('2d').getImageData(10, 40, 8 * 18, 17).data;
    let n = 0;
    for (let i = 0; i < pixels.length; i += 4) n += pixels[i] < 128 ? 1 : 0;
    return n;
  });
  assert.ok(dark > 100, `${dark} dark pixels of the first line's glyphs`);
  await page.waitForFunction(() => {
    const core = window.quintarra.core;
    for (let i = 0; i < core._webTextCount(); ++i) {
      if (core.UTF8ToString(core._webTextCharacters(i)).startsWith('frame ') && core._webTextY(i) > 40) {
        return /frames per second/.test(core.UTF8ToString(core._webTextCharacters(i)));
      }
    }
    return false;
  });
  await screenshot(page, 'overlay', { x: 0, y: 0, width: 1200, height: 705 });

  for (const spin of ['turntable', 'still', 'tumble']) {
    await press(page, 's');
    assert.match((await overlay(page))[5], new RegExp(`^spin ${spin} `));
  }
  for (const up of ['+X', '-X', '+Y', '+Z', '-Y', '-Z']) {
    await press(page, 'u');
    assert.match((await overlay(page))[5], new RegExp(`up \\${up} `));
  }
  await press(page, 'v');
  lines = await overlay(page);
  assert.doesNotMatch(lines[5], / zoom 1 /, 'V sets the zoom that fits');
  await press(page, 'i');
  assert.deepEqual(await overlay(page), [], 'I again: no overlay');

  // The up axis turns the model; six steps bring the start frame back.
  const start = await holdStill(page);
  await press(page, 'u');
  assert.notEqual(await imageDigest(page), start);
  for (let i = 0; i < 5; ++i) await press(page, 'u');
  assert.equal(await imageDigest(page), start);
  // S after still: the model turns again from one frame to the next.
  await press(page, 's');
  const turning = await imageDigest(page);
  await framesDrawn(page, 2);
  assert.notEqual(await imageDigest(page), turning);
  assert.deepEqual(errors, []);
  await page.close();
});

test('Left and Right step by name through the examples and the files opened, wrapping; a refused file leaves the folder as it was', async () => {
  const { page, errors } = await openPage(session);
  await page.focus('#window');
  const folder = () => page.$$eval('#folder option', (options) => options.map((o) => o.value));
  const shown = () => page.$eval('#folder', (select) => select.value);
  const examples = ['dense_torus.3ds', 'still_life.3ds', 'torus_knot.3ds'];
  await page.waitForFunction((n) => document.querySelectorAll('#folder option').length === n, examples.length);
  assert.deepEqual(await folder(), examples);
  assert.equal(await shown(), 'torus_knot.3ds');
  const knotFaces = await page.evaluate(() => window.quintarra.core._coreFaceCount());

  for (const [key, name, title] of [['ArrowRight', 'dense_torus.3ds', '1/3'], ['ArrowLeft', 'torus_knot.3ds', '3/3'],
    ['ArrowLeft', 'still_life.3ds', '2/3']]) {
    await press(page, key);
    assert.equal(await shown(), name, key);
    assert.equal(await page.title(), `Quintarra - ${name} (${title})`);
  }

  // A file opened joins the folder under its name, and Left and Right pass through it.
  const small = path.join(shotDir, 'small.obj');
  fs.writeFileSync(small, 'v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 2 4\nf 1 3 4\nf 2 3 4\n');
  await page.setInputFiles('#file', small);
  await page.waitForFunction(() => document.getElementById('folder').value === 'small.obj', null, { timeout: 20000 });
  assert.deepEqual(await folder(), ['dense_torus.3ds', 'small.obj', 'still_life.3ds', 'torus_knot.3ds']);
  assert.equal(await page.title(), 'Quintarra');
  await press(page, 'ArrowRight');
  assert.equal(await page.title(), 'Quintarra - still_life.3ds (3/4)');
  await press(page, 'ArrowLeft');
  assert.equal(await page.title(), 'Quintarra - small.obj (2/4)');
  assert.equal(await page.evaluate(() => window.quintarra.core._coreFaceCount()), 4, 'read again from the folder');

  // Refused files, a new name and one of an example's, leave the folder and its files as they were.
  for (const [name, count] of [['broken.3ds', 1], ['torus_knot.3ds', 2]]) {
    await page.evaluate((fileName) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['this is no model'], fileName));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, name);
    await page.waitForFunction((n) => window.quintarra.messages.length === n, count);
    await settled(page);
    assert.deepEqual(await folder(), ['dense_torus.3ds', 'small.obj', 'still_life.3ds', 'torus_knot.3ds']);
    assert.equal(await shown(), 'small.obj');
  }
  await press(page, 'ArrowLeft');
  await press(page, 'ArrowLeft');
  assert.equal(await page.title(), 'Quintarra - torus_knot.3ds (4/4)', 'wrapped round to the last');
  assert.equal(await page.evaluate(() => window.quintarra.core._coreFaceCount()), knotFaces, 'the example as it was');
  // The list opens a file of the folder too.
  await page.selectOption('#folder', 'dense_torus.3ds');
  await page.waitForFunction(() => window.quintarra.waiting === 0);
  await settled(page);
  assert.equal(await shown(), 'dense_torus.3ds');
  assert.deepEqual(errors, []);
  await page.close();
});

test('every key reaches the program as the desktop window gives it, and no key or button keeps its browser meaning', async () => {
  // Smaller than the page, so that anything the browser did with a key would scroll it.
  const { page, errors } = await openPage(session, '', { width: 1000, height: 600 });
  await page.focus('#window');
  await page.evaluate(() => {
    window.kept = [];
    for (const type of ['keydown', 'contextmenu', 'auxclick', 'wheel']) {
      window.addEventListener(type, (event) => {
        if (!event.defaultPrevented && event.key !== 'Shift') window.kept.push(`${type} ${event.key ?? event.button}`);
      });
    }
  });
  const lastKey = () => page.evaluate(() => window.quintarra.core._webLastKey());
  // Neighbours differ, so that each row sees its own key arrive.
  const rows = [['s', Key.S], ['u', Key.U], ['Shift+S', Key.S], ['r', Key.R], ['v', Key.V], ['i', Key.I],
    ['m', Key.M], ['l', Key.L], ['ArrowLeft', Key.Left], ['ArrowRight', Key.Right], ['t', Key.F1], ['o', Key.F2],
    ['z', Key.F3], ['x', Key.F4], ['p', Key.F5], ['h', Key.F6], ['w', Key.F7], ['g', Key.F8], ['n', Key.Tab],
    ['Shift+U', Key.U]];
  for (const [key, expected] of rows) {
    await press(page, key);
    assert.equal(await lastKey(), expected, key);
  }
  // A layout without Latin letters: the letter at the key's place.
  await page.evaluate(() => document.getElementById('window').dispatchEvent(
    new KeyboardEvent('keydown', { key: 'ы', code: 'KeyS', bubbles: true, cancelable: true })));
  await settled(page);
  assert.equal(await lastKey(), Key.S);
  // C saves the picture, as F12 does.
  const download = page.waitForEvent('download');
  await page.keyboard.press('c');
  assert.match((await download).suggestedFilename(), /^quintarra-\d{8}-\d{6}\.png$/);

  await page.mouse.click(600, 350, { button: 'right' });
  await page.mouse.click(600, 350, { button: 'middle' });
  await page.mouse.move(600, 350);
  await page.mouse.wheel(0, 300);
  await page.mouse.wheel(300, 0);
  await settled(page);
  assert.deepEqual(await page.evaluate(() => window.kept), []);
  assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
  assert.deepEqual(errors, []);
  await page.close();
});
