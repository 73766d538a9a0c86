// The page through what a browser does to it besides touches: a fast display, the tab hidden
// and shown, keys, IndexedDB refusing or full, no WebGL 2, sound held back until a touch.
// One page load per scenario, in headless Chromium as a phone shows the page.
//   node --test tests/web/page_life_test.mjs      (scripts/web.sh --test builds and runs it)
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import * as web from './browser.mjs';

const env = web.useBrowser();

// A display of 120 Hz: the page's animation frames come at every beat (a timer on a fixed grid
// in place of the browser's own, which headless Chromium paces as it likes). `__beats` counts
// the beats at which the page had asked for a frame.
function display120Hz() {
  const beat = 1000 / 120;
  let waiting = [], beats = 0, next = performance.now();
  window.__beats = () => beats;
  window.requestAnimationFrame = (callback) => waiting.push(callback);
  window.cancelAnimationFrame = () => {};
  const tick = () => {
    const now = performance.now();
    const due = waiting;
    waiting = [];
    if (due.length) beats++;
    for (const callback of due) callback(now);
    next += beat;
    // Behind by more than a beat, a display drops the beats it missed.
    if (next < performance.now()) next = performance.now() + beat;
    setTimeout(tick, next - performance.now());
  };
  setTimeout(tick, 0);
}

// The page's clock and frames, read together.
const sample = (page) =>
  page.evaluate(() => ({ms: performance.now(), frames: Module.kickback.frames(), beats: window.__beats(),
                        game: Module.kickback.report().game_seconds}));

describe('a 120 Hz display', () => {
  test('the game keeps 60 frames a second of real time, and a stall counts as the longest frame', async () => {
    const context = await env.browser.createBrowserContext();
    try {
      const page = await web.openPage(env, context, {beforeLoad: display120Hz});
      await web.load(env, page, `seed=${web.kSeed}`);
      await web.pause(500);
      const a = await sample(page);
      await web.pause(3000);
      const b = await sample(page);
      const seconds = (b.ms - a.ms) / 1000;
      const rate = (b.frames - a.frames) / seconds, beats = (b.beats - a.beats) / seconds;
      assert.ok(beats > 100, `the display offered ${beats.toFixed(1)} animation frames a second`);
      assert.ok(rate > 55 && rate < 62, `${rate.toFixed(1)} game frames a second from ${beats.toFixed(1)} offered`);
      assert.ok(Math.abs(b.game - a.game - seconds) < 0.1 * seconds,
                `game time ${(b.game - a.game).toFixed(3)} s over ${seconds.toFixed(3)} s of page time`);

      // The page's own work stands still for 1.5 s: the frame after counts 0.25 s, not 1.5.
      const c = await page.evaluate(() => {
        const at = {ms: performance.now(), game: Module.kickback.report().game_seconds};
        while (performance.now() - at.ms < 1500) {}
        return at;
      });
      await web.pause(500);
      const d = await sample(page);
      const lost = (d.ms - c.ms) / 1000 - (d.game - c.game);
      assert.ok(lost > 1.1 && lost < 1.4, `the stall lost ${lost.toFixed(3)} s of game time (1.25 expected)`);
    } finally {
      await context.close();
    }
  });

  test('with fixedStep=1 every animation frame is one 1/60 s frame', async () => {
    const context = await env.browser.createBrowserContext();
    try {
      const page = await web.openPage(env, context, {beforeLoad: display120Hz});
      await web.load(env, page);
      const a = await sample(page);
      await web.pause(2000);
      const b = await sample(page);
      assert.ok(b.beats - a.beats > 150, `${b.beats - a.beats} animation frames in 2 s`);
      assert.ok(Math.abs(b.frames - a.frames - (b.beats - a.beats)) <= 1,
                `${b.frames - a.frames} game frames from ${b.beats - a.beats} animation frames`);
      assert.ok(Math.abs(b.game - b.frames / 60) < 1e-3, `${b.game} game seconds after ${b.frames} frames`);
    } finally {
      await context.close();
    }
  });
});

test('the keys do what they do in the window: F3 the overlays, Escape backs out, F11 full screen', async () => {
  const context = await env.browser.createBrowserContext();
  try {
    const page = await web.openPage(env, context);
    await web.load(env, page);
    await web.startPoint(page);  // the splash has gone
    const label = () => page.evaluate(() => Module.kickback.label('FPS'));
    const press = async (key) => {
      await page.keyboard.press(key);
      await web.untilFrame(page, (await web.frames(page)) + 2);
    };
    assert.equal(await label(), null, 'the overlays start hidden');
    await press('F3');
    await web.untilFrame(page, (await web.frames(page)) + 40);  // its first reading comes after 0.5 s
    assert.match(await label(), /^FPS: \d+ \(\d+ ms\)/);
    await press('F3');
    assert.equal(await label(), null, 'F3 again hides them');

    await web.tapButton(page, 'SettingsButton');
    await page.waitForFunction(() => Module.kickback.report().panel === 'Settings', {timeout: 10000, polling: 50});
    await press('Escape');
    assert.equal((await web.report(page)).panel, null, 'Escape closed the settings');
    await press('Escape');
    const after = await web.frames(page);
    await web.untilFrame(page, after + 10);
    assert.equal((await web.report(page)).level_state, 'ToBeStarted', 'with no panel open the page plays on');

    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement, {timeout: 5000});
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000});
  } finally {
    await context.close();
  }
});

test('no page wrote an error to the console', () => {
  assert.deepEqual(env.problems, []);
});
