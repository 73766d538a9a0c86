// The built page (build/web) served on 127.0.0.1 and played in headless Chromium as a phone
// would show it: 390 x 844 CSS pixels at a device pixel ratio of 3, with touch. Every animation
// frame is one 1/60 s frame (?fixedStep=1), so frames count as they do headless.
//   node --test tests/web/page_test.mjs      (scripts/web.sh --test builds and runs it)
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {after, before, describe, test} from 'node:test';

import * as web from './browser.mjs';

const {kDesktop, kPhone} = web;

const env = web.useBrowser();
const openPage = (context) => web.openPage(env, context);
const load = (page) => web.load(env, page);
const {report, frames, untilFrame, startPoint} = web;

// Pixel statistics of a region of a PNG, worked out by the browser's own image decoder.
async function regionStats(context, png, regions) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async (data, wanted) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const g = canvas.getContext('2d');
      g.drawImage(image, 0, 0);
      const out = {width: image.width, height: image.height};
      for (const [name, [top, bottom]] of Object.entries(wanted)) {
        const y0 = Math.round(top * image.height), y1 = Math.round(bottom * image.height);
        const px = g.getImageData(0, y0, image.width, y1 - y0).data;
        let n = 0, sum = 0, sumSq = 0, white = 0, yellow = 0, blocks = 0;
        let blocksLeft = image.width, blocksRight = -1;
        const colours = new Set();
        for (let i = 0; i < px.length; i += 4) {
          const [r, gr, b] = [px[i], px[i + 1], px[i + 2]];
          const l = (r + gr + b) / 3;
          n++; sum += l; sumSq += l * l;
          if (r > 230 && gr > 230 && b > 230) white++;
          if (r > 200 && gr > 150 && b < 90) yellow++;
          // The multiplier stack's red and purple blocks: nothing else on the course has them.
          if ((r > 170 && gr < 90 && b < 90) || (r > 110 && r < 180 && gr < 120 && b > 170)) {
            const x = (i / 4) % image.width;
            blocks++; blocksLeft = Math.min(blocksLeft, x); blocksRight = Math.max(blocksRight, x);
          }
          colours.add((r >> 5) * 64 + (gr >> 5) * 8 + (b >> 5));
        }
        const mean = sum / n;
        out[name] = {mean, deviation: Math.sqrt(sumSq / n - mean * mean), white: white / n, yellow: yellow / n,
                     colours: colours.size, blocks: blocks / n, blocksLeft: blocksLeft / image.width,
                     blocksRight: (blocksRight + 1) / image.width};
      }
      return out;
    }, png.toString('base64'), regions);
  } finally {
    await page.close();
  }
}

describe('the page on a phone', () => {
  let context, page;
  before(async () => {
    context = await env.browser.createBrowserContext();
    page = await openPage(context);
    await load(page);
  });
  after(() => context.close());

  test('the splash ends and a touch on the start button starts level 1', async () => {
    const before = await report(page);
    assert.equal(before.level_state, 'ToBeStarted');
    const point = await startPoint(page);
    assert.ok(point.x > 0 && point.x < kPhone.width && point.y > 0 && point.y < kPhone.height,
              `the start button is on the screen: ${JSON.stringify(point)}`);
    await page.touchscreen.tap(point.x, point.y);
    await page.waitForFunction(() => Module.kickback.report().level_state === 'InPlay', {timeout: 10000, polling: 'raf'});
    const started = await report(page);
    assert.equal(started.level_number, 1);
  });

  test('five touches fire five shots and carry the gun along the course', async () => {
    const first = await report(page);
    for (let i = 0; i < 5; i++) {
      await untilFrame(page, (await frames(page)) + 15);
      await page.touchscreen.tap(kPhone.width / 2, kPhone.height * 0.7);
    }
    await untilFrame(page, (await frames(page)) + 10);
    const now = await report(page);
    assert.equal(now.shots - first.shots, 5, `shots: ${first.shots} -> ${now.shots}`);
    const moved = Math.hypot(...now.gun_position.map((v, i) => v - first.gun_position[i]));
    assert.ok(moved > 0.5, `the gun moved ${moved.toFixed(2)} m: ${first.gun_position} -> ${now.gun_position}`);
  });

  test('a picture of the page in play shows the course and the HUD', async () => {
    // A few frames drawn, then none: the page keeps showing the last one while it is taken.
    await page.evaluate(() => Module.kickback.setDrawing(true));
    await untilFrame(page, (await frames(page)) + 3);
    await page.evaluate(() => Module.kickback.setDrawing(false));
    const png = await page.screenshot({type: 'png', captureBeyondViewport: false});
    // KICKBACK_WEB_SHOT=file.png keeps the picture (the README's is made so).
    if (process.env.KICKBACK_WEB_SHOT) writeFileSync(process.env.KICKBACK_WEB_SHOT, png);
    const stats = await regionStats(context, png, {hud: [0.0, 0.16], stack: [0.16, 0.6], course: [0.25, 0.75]});
    assert.equal(stats.width, kPhone.width * kPhone.deviceScaleFactor);
    assert.equal(stats.height, kPhone.height * kPhone.deviceScaleFactor);
    // The level's title and the cash counter: white text and the yellow coin at the top.
    assert.ok(stats.hud.white > 0.002, `white HUD text: ${JSON.stringify(stats.hud)}`);
    assert.ok(stats.hud.yellow > 0.001, `the yellow coin: ${JSON.stringify(stats.hud)}`);
    // The course: lit, shaded surfaces of many colours, not one flat fill.
    assert.ok(stats.course.deviation > 20, `the course has light and shade: ${JSON.stringify(stats.course)}`);
    assert.ok(stats.course.colours > 20, `the course has many colours: ${JSON.stringify(stats.course)}`);
    // The phone is taller than 9:16, the shape the view is framed for: it sees more above and
    // below, never less at the sides, so the stack stands up the middle, clear of the edges.
    assert.ok(stats.stack.blocks > 0.005, `the multiplier stack is in view: ${JSON.stringify(stats.stack)}`);
    assert.ok(stats.stack.blocksLeft > 0.15 && stats.stack.blocksRight < 0.85,
              `the stack stands clear of the screen's sides: ${JSON.stringify(stats.stack)}`);
  });
});

describe('the page in a wide desktop window', () => {
  let context, page;
  before(async () => {
    context = await env.browser.createBrowserContext();
    page = await web.openPage(env, context, {viewport: web.kDesktop});
    await load(page);
  });
  after(() => context.close());

  test('the game is a portrait in the middle, with its loading bar on it, at the window\'s pixels', async () => {
    const seen = await page.evaluate(() => {
      const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
      const bar = document.getElementById('loading').style;
      return {box: {left: box.left, right: box.right, top: box.top, bottom: box.bottom}, pixels: [canvas.width, canvas.height],
              bar: {left: parseFloat(bar.left), right: innerWidth - parseFloat(bar.right)}, window: [innerWidth, innerHeight],
              scrolls: document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight};
    });
    const {box, window: [width, height]} = seen;
    assert.equal(box.top, 0);
    assert.equal(box.bottom, height);
    assert.ok(Math.abs((box.right - box.left) / height - 9 / 16) < 0.01, `a 9:16 portrait: ${JSON.stringify(seen)}`);
    assert.ok(Math.abs(box.left - (width - box.right)) <= 1, `in the middle: ${JSON.stringify(seen)}`);
    assert.deepEqual(seen.pixels, [box.right - box.left, height], 'drawn at the window\'s own pixels');
    assert.ok(seen.bar.left >= box.left && seen.bar.right <= box.right, `the loading bar on the game: ${JSON.stringify(seen)}`);
    assert.equal(seen.scrolls, false, 'nothing to scroll');
  });

  test('the mouse is a finger: a click on the start button starts level 1, and a click fires', async () => {
    const at = await startPoint(page);
    await page.mouse.click(at.x, at.y);
    await page.waitForFunction(() => Module.kickback.report().level_state === 'InPlay', {timeout: 10000, polling: 'raf'});
    const first = await report(page);
    await untilFrame(page, (await frames(page)) + 15);
    await page.mouse.click(kDesktop.width / 2, kDesktop.height * 0.7);
    await untilFrame(page, (await frames(page)) + 10);
    assert.equal((await report(page)).shots - first.shots, 1);
  });
});

describe('saved progress', () => {
  test('level 1 won with its committed taps, fed as touches by frame, is still won after a reload', async () => {
    const context = await env.browser.createBrowserContext();
    try {
      const page = await openPage(context);
      await load(page);
      assert.deepEqual(await page.evaluate(() => Module.kickback.saved()), {level: 1, cash: 0});
      const {saved} = await web.winLevel1(page);
      assert.equal(saved.level, 2, `the next level is saved: ${JSON.stringify(saved)}`);
      // In IndexedDB once the page says everything committed so far is saved there.
      await web.savedToDisk(page);
      await load(page);
      assert.deepEqual(await page.evaluate(() => Module.kickback.saved()), saved);
      assert.equal((await report(page)).saved_level, 2);
    } finally {
      await context.close();
    }
  });
});

test('no page wrote an error to the console', () => {
  assert.deepEqual(env.problems, []);
});
