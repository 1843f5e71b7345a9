// Where Chromium is: CHROMIUM names it, else the first chromium on PATH (Debian's is
// /usr/bin/chromium). The flags keep it from connecting anywhere of its own accord.
import fs from 'node:fs';
import path from 'node:path';

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (scripts/setup installs it; CHROMIUM=PATH names another)');
}

export const chromiumFlags = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
