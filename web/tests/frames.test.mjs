// The page's frames against the native program's: the recorded checksums of all fourteen
// techniques, and screenshots of the snapshot form against --snapshot, pixel for pixel.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startBrowser, openPage, root, screenshot, shotDir } from './browser.mjs';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

// The first recorded set of tests/golden_frames_test.cpp, the frames of the processor the
// estimate table was measured on: the built-in shape at frame 40 and the torus knot at
// frame 100, one checksum per technique.
function recordedChecksums() {
  const source = fs.readFileSync(path.join(root, 'tests/golden_frames_test.cpp'), 'utf8');
  const table = source.slice(source.indexOf('kGoldens[] = {'));
  const numbers = [...table.slice(0, table.indexOf('};')).matchAll(/0x([0-9a-f]{16})ull/g)].map((m) => m[1]);
  assert.ok(numbers.length >= 29, 'the recorded set is where it was');
  return { builtIn: numbers.slice(1, 15), knot: numbers.slice(15, 29) };
}

test('every technique draws the recorded native frames', async () => {
  const { page, errors } = await openPage(session, '?frames=1');
  const sums = await page.evaluate(async () => {
    const core = window.quintarra.core;
    const checksum = () => {
      core._coreTakeChecksum();
      const hex = (n) => (n >>> 0).toString(16).padStart(8, '0');
      return hex(core._coreChecksumHigh()) + hex(core._coreChecksumLow());
    };
    const builtIn = [];
    const knot = [];
    core._corePrepareScene(1);
    for (let mode = 0; mode < 14; ++mode) {
      core._coreRenderFrame(mode, 40, 1, 0, 0);
      builtIn.push(checksum());
    }
    const bytes = new Uint8Array(await (await fetch('examples/torus_knot.3ds')).arrayBuffer());
    core.HEAPU8.set(bytes, core._coreModelBytes(bytes.length));
    if (!core._coreUseModelBytes()) return null;
    core._corePrepareScene(0);
    for (let mode = 0; mode < 14; ++mode) {
      core._coreRenderFrame(mode, 100, 0, 0, 0);
      knot.push(checksum());
    }
    return { builtIn, knot };
  });
  const recorded = recordedChecksums();
  assert.deepEqual(sums.builtIn, recorded.builtIn, 'the built-in shape, frame 40');
  assert.deepEqual(sums.knot, recorded.knot, 'the torus knot, frame 100');
  assert.deepEqual(errors, []);
  await page.close();
});

// The native program built with the estimate table, whose frames are the table's on any
// processor (scripts/test builds it).
const native = process.env.QUINTARRA_NATIVE ?? path.join(root, 'build/rcp-table/quintarra');

// Compares two 1200 x 705 PNG files in the browser, which decodes them: the pixels below the
// strip that differ, and those of the strip that differ outside the mode name's 36 cells of
// 8 x 17 at (10, 10), where only the glyphs' anti-aliasing may.
async function comparePngs(page, ours, theirs) {
  const encoded = [ours, theirs].map((file) => fs.readFileSync(file).toString('base64'));
  return page.evaluate(async (pngs) => {
    const images = [];
    for (const png of pngs) {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      images.push({ width: bitmap.width, height: bitmap.height,
        pixels: context.getImageData(0, 0, bitmap.width, bitmap.height).data });
    }
    const [a, b] = images;
    const result = { sizes: [a.width, a.height, b.width, b.height], frame: 0, stripOutsideName: 0, name: 0 };
    for (let y = 0; y < 705; ++y) {
      for (let x = 0; x < 1200; ++x) {
        const i = (y * 1200 + x) * 4;
        if (a.pixels[i] === b.pixels[i] && a.pixels[i + 1] === b.pixels[i + 1] &&
            a.pixels[i + 2] === b.pixels[i + 2]) continue;
        if (y >= 30) ++result.frame;
        else if (x < 10 || x >= 10 + 36 * 8 || y < 10 || y >= 27) ++result.stripOutsideName;
        else ++result.name;
      }
    }
    return result;
  }, encoded);
}

const snapshots = [
  { name: 'snapshot_knot', model: 'torus_knot.3ds', frames: 5, keys: 'Space,Space,Tab,F5', seed: 7 },
  { name: 'snapshot_trail', model: 'dense_torus.3ds', frames: 12, keys: 'Space,Space,Space,F1,F7,F3', seed: 3 },
  { name: 'snapshot_lathe', model: 'torus_knot.3ds', frames: 3,
    keys: 'F2,F2,F2,Press@950:395,Move@1010:420,Release@1010:420,Space', seed: 1 },
  // The view's commands, and Right through the examples as through the examples' folder.
  { name: 'snapshot_view', model: 'torus_knot.3ds', frames: 4,
    keys: 'S,U,V,Press@600:350,Move@680:390,Release@680:390,RightPress@600:350,Move@640:330,' +
      'RightRelease@640:330,Wheel@620:340:-1,Right', seed: 5 },
];

for (const shot of snapshots) {
  test(`a screenshot of ${shot.name} equals --snapshot below the strip, pixel for pixel`,
    { skip: !fs.existsSync(native) && `no ${native} (the table build)` }, async (t) => {
      const nativePng = path.join(shotDir, `${shot.name}_native.png`);
      execFileSync(native, ['--snapshot', nativePng, '--frames', String(shot.frames), '--keys', shot.keys,
        '--seed', String(shot.seed), path.join(root, 'examples', shot.model)],
      { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, stdio: 'pipe' });
      const { page, errors } = await openPage(session,
        `?model=${shot.model}&frames=${shot.frames}&keys=${encodeURIComponent(shot.keys)}&seed=${shot.seed}`);
      assert.equal(await page.evaluate(() => window.quintarra.state), 'done');
      const pagePng = await screenshot(page, shot.name, { x: 0, y: 0, width: 1200, height: 705 });
      const difference = await comparePngs(page, pagePng, nativePng);
      assert.deepEqual(difference.sizes, [1200, 705, 1200, 705]);
      assert.equal(difference.frame, 0, 'pixels below the strip that differ');
      assert.equal(difference.stripOutsideName, 0, 'strip pixels outside the name that differ');
      t.diagnostic(`${shot.name}: ${difference.name} pixels of the name's glyphs differ`);
      assert.deepEqual(errors, []);
      await page.close();
    });
}
