// The page through what a browser does to it besides touches: a fast display, the tab hidden
// and shown, keys, IndexedDB refusing or full, no WebGL 2, sound held back until a touch.
// One page load per scenario, in headless Chromium as a phone shows the page.
//   node --test tests/web/page_life_test.mjs      (scripts/web.sh --test builds and runs it)
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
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

describe('a 120 Hz display', () => {
  test('the game keeps 60 frames a second of real time, and a stall counts as the longest frame', async () => {
    const context = await env.browser.createBrowserContext();
    try {
      const page = await web.openPage(env, context, {beforeLoad: display120Hz});
      await web.load(env, page, `seed=${web.kSeed}`);
      await web.pause(500);
      const a = await web.sample(page);
      await web.pause(3000);
      const b = await web.sample(page);
      const seconds = (b.ms - a.ms) / 1000;
      const rate = (b.frames - a.frames) / seconds, beats = (b.beats - a.beats) / seconds;
      assert.ok(beats > 95, `the display offered ${beats.toFixed(1)} animation frames a second`);
      assert.ok(rate > 52 && rate < 62, `${rate.toFixed(1)} game frames a second from ${beats.toFixed(1)} offered`);
      assert.ok(Math.abs(b.game - a.game - seconds) < 0.1 * seconds,
                `game time ${(b.game - a.game).toFixed(3)} s over ${seconds.toFixed(3)} s of page time`);

      // The page's own work stands still for 1.5 s: the frame after counts 0.25 s, not 1.5.
      const c = await page.evaluate(() => {
        const at = {ms: performance.now(), game: Module.kickback.report().game_seconds};
        while (performance.now() - at.ms < 1500) {}
        return at;
      });
      await web.pause(500);
      const d = await web.sample(page);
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
      const a = await web.sample(page);
      await web.pause(2000);
      const b = await web.sample(page);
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
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement, {timeout: 20000});
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 20000});
  } finally {
    await context.close();
  }
});

test('without WebGL 2 the page says so and starts nothing', async () => {
  const context = await env.browser.createBrowserContext();
  try {
    // As a browser that has WebGL 2 turned off answers.
    const noWebGL2 = () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
        return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
      };
    };
    const page = await web.openPage(env, context, {beforeLoad: noWebGL2});
    await page.goto(`${env.address}?seed=${web.kSeed}&fixedStep=1`);
    await page.waitForFunction(() => document.getElementById('problem').offsetHeight > 0, {timeout: 10000});
    await web.pause(1500);  // whatever the page would still do, it has done by now
    const seen = await page.evaluate(() => ({
      problem: document.getElementById('problem').textContent,
      loading: getComputedStyle(document.getElementById('loading')).display,
      started: Module.kickback.started,
    }));
    assert.match(seen.problem, /needs WebGL 2/);
    assert.equal(seen.loading, 'none', 'the loading bar gives way to the message');
    assert.equal(seen.started, false);
  } finally {
    await context.close();
  }
});

// Saved progress when IndexedDB will not keep it. The settings toggles are committed the moment
// they are touched, so they stand for everything the game saves.
// Each in a browser profile of its own, at the same time: they mostly wait for the page.
describe('saved progress without IndexedDB', {concurrency: true}, () => {
  const {pref} = web;
  const warnings = (lines, about) => lines.filter((l) => l.type === 'warn' && about.test(l.text));
  const toggle = web.toggleSetting;
  // A fresh browser profile whose saved data holds the sound switched off.
  async function profileWithSoundOff() {
    const context = await env.browser.createBrowserContext();
    const page = await web.openPage(env, context);
    await web.load(env, page);
    await web.startPoint(page);
    await toggle(page, 'SoundRow', 'SoundToggle');
    assert.equal(await pref(page, 'SoundToggle'), 0);
    await web.savedToDisk(page);
    await page.close();
    return context;
  }
  async function expectKept(context, expected) {
    const page = await web.openPage(env, context);
    await web.load(env, page);
    for (const [key, value] of Object.entries(expected)) assert.equal(await pref(page, key), value, key);
    await page.close();
  }

  test('over quota: the game plays, warns once, loses nothing saved, and saves once there is room', async () => {
    const context = await profileWithSoundOff();
    try {
      const lines = [];
      // A full disk as the browser meets it: a transaction that writes aborts as it commits.
      // (Chromium's own quota override does not reach IndexedDB's writes.)
      const full = () => {
        window.__storageFull = true;
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function(...args) {
          const request = put.apply(this, args);
          const transaction = this.transaction;
          if (window.__storageFull) request.addEventListener('success', () => transaction.abort());
          return request;
        };
      };
      const page = await web.openPage(env, context, {beforeLoad: full, console: lines});
      await web.load(env, page);
      assert.equal(await pref(page, 'SoundToggle'), 0, 'what was saved is read');
      await web.startPoint(page);
      await toggle(page, 'MusicRow', 'MusicToggle');
      await page.waitForFunction(() => Module.kickback.saveWarned, {timeout: 20000, polling: 50});
      await toggle(page, 'VibrationRow', 'HapticsToggle');
      await web.pause(2500);  // a retry has failed again by now
      await page.keyboard.press('Escape');
      await web.startPlay(page);
      assert.equal(warnings(lines, /IndexedDB/).length, 1, JSON.stringify(lines.filter((l) => l.type !== 'log')));
      assert.ok(await page.evaluate(() => Module.kickback.dirty || Module.kickback.saving), 'the changes wait in memory');

      const saves = await page.evaluate(() => Module.kickback.saves);
      await page.evaluate(() => { window.__storageFull = false; });
      await page.waitForFunction((n) => Module.kickback.saves > n, {timeout: 20000, polling: 100}, saves);
      await web.savedToDisk(page);
      await page.close();
      await expectKept(context, {SoundToggle: 0, MusicToggle: 0, HapticsToggle: 0});
    } finally {
      await context.close();
    }
  });

  test('refused: the game starts from the beginning, warns once, and writes nothing over what was saved', async () => {
    const context = await profileWithSoundOff();
    try {
      const lines = [];
      // As a browser that keeps no site data throws at the first use of IndexedDB.
      const refuse = () => {
        IDBFactory.prototype.open = function() {
          throw new DOMException('access to the Indexed Database API is denied in this context', 'SecurityError');
        };
      };
      const page = await web.openPage(env, context, {beforeLoad: refuse, console: lines});
      await web.load(env, page);
      assert.equal(await pref(page, 'SoundToggle'), null, 'nothing could be read');
      await web.startPoint(page);
      await toggle(page, 'MusicRow', 'MusicToggle');
      await web.pause(2500);
      await page.keyboard.press('Escape');
      await web.startPlay(page);
      assert.equal(warnings(lines, /IndexedDB/).length, 1, JSON.stringify(lines.filter((l) => l.type !== 'log')));
      await page.close();
      await expectKept(context, {SoundToggle: 0, MusicToggle: null});
    } finally {
      await context.close();
    }
  });
});

// The page in the background: another tab brought to the front hides it, as the phone's home
// button does.
async function hidden(context, page, seconds, during = async () => {}) {
  const other = await context.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', {timeout: 20000});
  const frames = await web.frames(page);
  await during();
  await web.pause(seconds * 1000);
  assert.equal(await web.frames(page), frames, 'no frame runs while the page is hidden');
  await other.close();
  await page.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'visible', {timeout: 20000});
  await web.untilFrame(page, frames + 30);
}

test('hidden and shown again: paused and resumed as an app in the background, with the app-open ad', async () => {
  const context = await env.browser.createBrowserContext();
  try {
    const lines = [];
    // The wall clock moved on while the page was away, without the test waiting for it.
    const movableClock = () => {
      const now = Date.now;
      let ahead = 0;
      Date.now = () => now.call(Date) + ahead;
      window.__clockAhead = (seconds) => { ahead += seconds * 1000; };
    };
    const page = await web.openPage(env, context, {beforeLoad: movableClock, console: lines});
    await web.load(env, page, `seed=${web.kSeed}`);
    await web.startPoint(page);  // the splash has gone: a resume may offer an app-open ad
    await page.keyboard.press('F3');
    await page.waitForFunction(() => Module.kickback.label('Play Time') !== null, {timeout: 10000, polling: 50});
    const settings = JSON.parse(readFileSync(join(web.root, 'assets/settings/ads.json'), 'utf8'));
    const loadAppOpen = `LoadAppOpenAd ${settings.app.AppOpenAdUnitId}`;
    const appOpenLoads = () => page.evaluate((call) => Module.kickback.adCalls(call), loadAppOpen);
    const sessions = () => lines.filter((l) => /"session_(start|end)"/.test(l.text)).map((l) => /session_\w+/.exec(l.text)[0]);
    const sessionsBefore = sessions().length;

    // Away 3 s: the game's frames stop, and the time away is not played (the longest frame).
    const a = await web.sample(page);
    await hidden(context, page, 3);
    const b = await web.sample(page);
    const lost = (b.ms - a.ms) / 1000 - (b.game - a.game);
    assert.ok(lost > 2.5, `${lost.toFixed(2)} s of the 3 s away were not played`);
    const playTime = /Play Time: (\d+):(\d+)/.exec(await page.evaluate(() => Module.kickback.label('Play Time')));
    assert.ok(Number(playTime[1]) * 60 + Number(playTime[2]) <= Math.ceil(b.game), `${playTime[0]} after ${b.game} s of play`);
    assert.match(await page.evaluate(() => Module.kickback.label('FPS')), /^FPS: \d+ \(\d+ ms\)/);
    assert.equal(await appOpenLoads(), 0, 'under the gap no app-open ad is offered');
    assert.deepEqual(sessions().slice(sessionsBefore), ['session_end', 'session_start']);

    // Away longer than the gap the game waits for: the first app-open ad is asked for.
    await hidden(context, page, 1, () => page.evaluate(() => __clockAhead(40)));
    await page.waitForFunction((call) => Module.kickback.adCalls(call) > 0, {timeout: 20000, polling: 50}, loadAppOpen);
    assert.equal(await appOpenLoads(), 1);
  } finally {
    await context.close();
  }
});

test('sound waits for the first touch, and stops while the page is hidden', async () => {
  const context = await env.browser.createBrowserContext();
  try {
    const page = await web.openPage(env, context);
    // Read without puppeteer's evaluate, which the browser counts as the player's gesture.
    const cdp = await page.createCDPSession();
    const read = async (expression) =>
      (await cdp.send('Runtime.evaluate', {expression, returnByValue: true})).result.value;
    const state = () => read('Module.kbAudio ? Module.kbAudio.context.state : null');
    await page.goto(`${env.address}?seed=${web.kSeed}&fixedStep=1`);
    for (let tries = 0; !(await read('!!(window.Module && Module.kickback.started)')); tries++) {
      assert.ok(tries < 600, 'the page started');
      await web.pause(100);
    }
    assert.equal(await read('navigator.userActivation.hasBeenActive'), false, 'nothing has touched the page yet');
    assert.equal(await state(), 'suspended', 'a phone\'s browser plays no sound before the player touches the page');
    await page.touchscreen.tap(web.kPhone.width / 2, web.kPhone.height / 2);
    await page.waitForFunction(() => Module.kbAudio.context.state === 'running', {timeout: 20000});
    await hidden(context, page, 0.5, async () => {
      await page.waitForFunction(() => Module.kbAudio.context.state === 'suspended', {timeout: 20000});
    });
    await page.waitForFunction(() => Module.kbAudio.context.state === 'running', {timeout: 20000});
    // Closed here: a tab closed with its sound running holds the next one up for seconds.
    await page.evaluate(() => Module.kbAudio.context.close());
  } finally {
    await context.close();
  }
});

test('no page wrote an error to the console', () => {
  assert.deepEqual(env.problems, []);
});
