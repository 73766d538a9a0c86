// The page's figures, measured as a player meets them: the download (every file of build/web
// gzip-compressed, as a host that compresses sends it) and the time from navigation to the first
// frame drawn, in headless Chromium on the phone's screen, each load in a fresh browser context
// (nothing cached). Prints the best and the median of the loads. A benchmark, not a test.
//   node tests/web/page_figures.mjs [--loads 7]    (scripts/web/page_figures.sh runs it)
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join, relative} from 'node:path';
import {gzipSync} from 'node:zlib';

import * as web from './browser.mjs';

const loadsAt = process.argv.indexOf('--loads');
const loads = loadsAt > 0 ? Number(process.argv[loadsAt + 1]) : 7;
if (!Number.isInteger(loads) || loads < 1) {
  console.error(`page_figures: --loads wants a whole number, not '${process.argv[loadsAt + 1]}'`);
  process.exit(64);
}
const folder = join(web.root, 'build', 'web');

function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

const kMiB = 1024 * 1024;
let raw = 0, compressed = 0;
console.log('download, gzip-compressed (level 9):');
for (const path of files(folder)) {
  const bytes = readFileSync(path);
  const gz = gzipSync(bytes, {level: 9}).length;
  raw += bytes.length;
  compressed += gz;
  console.log(`  ${relative(folder, path).padEnd(40)} ${(bytes.length / kMiB).toFixed(2).padStart(6)} MiB -> ${(gz / kMiB).toFixed(2).padStart(6)} MiB`);
}
console.log(`  ${'all'.padEnd(40)} ${(raw / kMiB).toFixed(2).padStart(6)} MiB -> ${(compressed / kMiB).toFixed(2).padStart(6)} MiB`);

const {server, address} = await web.startServer();
const browser = await web.launch();
const times = [];
try {
  for (let i = 0; i < loads; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({viewport: web.kPhone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile Safari/537.36'});
    await page.goto(`${address}?seed=${web.kSeed}`);
    await page.waitForFunction(() => window.Module && Module.kickback.started, {timeout: 60000});
    // The page marks its first frame as it is drawn; the mark's time counts from the navigation.
    times.push(await page.evaluate(() => performance.getEntriesByName('kickback-first-frame')[0].startTime));
    await context.close();
  }
} finally {
  await browser.close();
  server.kill();
}
times.sort((a, b) => a - b);
const median = times.length % 2 ? times[(times.length - 1) / 2] : (times[times.length / 2 - 1] + times[times.length / 2]) / 2;
console.log(`navigation to the first drawn frame, ${loads} loads (390 x 844 at 3x): best ${times[0].toFixed(0)} ms, ` +
            `median ${median.toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(', ')})`);
