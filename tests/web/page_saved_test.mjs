// Saved progress when the tab goes away: what the page has said is saved is there at the next
// visit, in a new tab of the same browser profile or after the browser itself was killed; a tab
// closed while a save is under way leaves the older or the newer values, never a mix, and the
// next visit starts cleanly. Each test keeps a browser profile of its own in a folder, as a
// player's browser keeps one between visits.
//   node --test tests/web/page_saved_test.mjs      (scripts/web.sh --test builds and runs it)
import assert from 'node:assert/strict';
import {once} from 'node:events';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, describe, test} from 'node:test';

import * as web from './browser.mjs';

const env = web.useServer();
const profiles = [];
after(() => {
  for (const folder of profiles) rmSync(folder, {recursive: true, force: true});
});

function newProfile() {
  const folder = mkdtempSync(join(tmpdir(), 'kickback-profile-'));
  profiles.push(folder);
  return folder;
}

// IndexedDB slow to commit, as a phone's busy storage can be: once `__slowSaves` is set, every
// transaction that writes is held open for that many milliseconds by reads chained on it, so
// that a save stays under way while the test commits another value.
function slowSaves() {
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function(names, mode, ...rest) {
    const made = transaction.call(this, names, mode, ...rest);
    if (mode === 'readwrite' && window.__slowSaves) {
      const until = performance.now() + window.__slowSaves;
      const store = made.objectStore(Array.isArray(names) ? names[0] : names);
      const hold = () => {
        store.count().onsuccess = () => {
          if (performance.now() < until) hold();
        };
      };
      hold();
    }
    return made;
  };
}

// A visit: a new tab of `browser` with the game loaded and, unless `splash` is false (the
// visit only reads), past its splash, where the settings can be touched. `lines` collects what
// the page wrote to its console.
async function visit(browser, lines = [], {splash = true} = {}) {
  const page = await web.openPage(env, browser.defaultBrowserContext(), {beforeLoad: slowSaves, console: lines});
  await web.load(env, page);
  if (splash) await web.startPoint(page);
  return page;
}

const kSettings = {SoundToggle: 'SoundRow', MusicToggle: 'MusicRow', HapticsToggle: 'VibrationRow'};

async function prefs(page, keys = Object.keys(kSettings)) {
  const out = {};
  for (const key of keys) out[key] = await web.pref(page, key);
  return out;
}

// What IndexedDB holds of the data folder: each file's path and size in bytes.
const storedFiles = (page) =>
  page.evaluate(() => new Promise((resolve, reject) => {
    const opening = indexedDB.open('/data');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const files = {};
      const cursor = opening.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        if (!cursor.result) return resolve(files);
        if (cursor.result.value.contents) files[cursor.result.key] = cursor.result.value.contents.length;
        cursor.result.continue();
      };
    };
  }));

// What the page said about the saved data: a warning or an error about the store or IndexedDB
// means the visit did not open cleanly.
const storeTrouble = (lines) =>
  lines.filter((l) => l.type !== 'log' && /Preferences|IndexedDB|damaged|saved data/i.test(l.text));

// The two tests at the same time, each with a browser of its own: they mostly wait for pages.
describe('progress that survives a closed tab', {concurrency: true}, () => {
  test('a won level and the toggles, once the page says they are saved, are there after the tab is closed and after the browser is killed',
       async () => {
         const userDataDir = newProfile();
         let browser = await web.launch({userDataDir});
         try {
           const lines = [];
           // Each tab goes the moment the page says its save is done; the saves take a while,
           // so a report that came before IndexedDB had the values would lose them.
           const slow = (page) => page.evaluate(() => { window.__slowSaves = 500; });
           let page = await web.openPage(env, browser.defaultBrowserContext(), {beforeLoad: slowSaves, console: lines});
           await web.load(env, page);
           await slow(page);
           const {saved} = await web.winLevel1(page);
           assert.equal(saved.level, 2, `the next level is saved: ${JSON.stringify(saved)}`);
           await web.savedToDisk(page);
           await page.close();

           page = await visit(browser, lines);
           assert.deepEqual(await page.evaluate(() => Module.kickback.saved()), saved, 'the level and cash, in a new tab');
           await slow(page);
           await web.toggleSetting(page, 'SoundRow', 'SoundToggle');
           await web.savedToDisk(page);
           await page.close();

           page = await visit(browser, lines);
           assert.equal(await web.pref(page, 'SoundToggle'), 0, 'the sound switched off, in a new tab');
           await slow(page);
           await web.toggleSetting(page, 'MusicRow', 'MusicToggle');
           await web.savedToDisk(page);
           // The browser dies at once: no tab is closed, nothing is shut down in order.
           const chromium = browser.process();
           chromium.kill('SIGKILL');
           if (chromium.exitCode === null && chromium.signalCode === null) await once(chromium, 'exit');

           browser = await web.launch({userDataDir});
           page = await visit(browser, lines, {splash: false});
           assert.deepEqual(await page.evaluate(() => Module.kickback.saved()), saved, 'the level and cash, after a kill');
           assert.deepEqual(await prefs(page, ['SoundToggle', 'MusicToggle']), {SoundToggle: 0, MusicToggle: 0},
                            'both toggles, after a kill');
           assert.deepEqual(storeTrouble(lines), []);
         } finally {
           await browser.close().catch(() => {});
         }
       });

  test('a tab closed as a value is committed: the next visit starts cleanly with the older or the newer values, never a mix',
       async (t) => {
         // The moment the tab is closed, just after a second value is committed: while the save
         // of the first one is still under way (IndexedDB slowed), or as its own save begins.
         const rounds = [
           {moment: 'while the save of the value before is under way', slowMs: 1500},
           {moment: 'as its own save begins', slowMs: 0},
         ];
         const browser = await web.launch({userDataDir: newProfile()});
         try {
           const lines = [];
           let page = await visit(browser, lines);
           // Saved, as the page said: never lost whatever happens after.
           await web.toggleSetting(page, 'VibrationRow', 'HapticsToggle');
           await web.savedToDisk(page);
           const kept = await web.pref(page, 'HapticsToggle');
           for (const {moment, slowMs} of rounds) {
             await page.evaluate((ms) => { window.__slowSaves = ms; }, slowMs);
             const before = await prefs(page);
             await web.toggleSetting(page, 'SoundRow', 'SoundToggle');
             if (slowMs) await page.waitForFunction(() => Module.kickback.saving, {timeout: 10000, polling: 10});
             await web.toggleSetting(page, 'MusicRow', 'MusicToggle');
             if (slowMs) assert.ok(await page.evaluate(() => Module.kickback.saving), `${moment}: a save is under way`);
             const after = await prefs(page);
             await page.close();

             page = await visit(browser, lines);
             const found = await prefs(page);
             assert.equal(found.HapticsToggle, kept, `${moment}: the value saved before is kept`);
             // The sound was switched before the music: the music's new value without the
             // sound's would be a mix of two saves.
             const allowed = [before, {...before, SoundToggle: after.SoundToggle}, after];
             assert.ok(allowed.some((a) => a.SoundToggle === found.SoundToggle && a.MusicToggle === found.MusicToggle),
                       `${moment}: found ${JSON.stringify(found)}, before ${JSON.stringify(before)}, after ${JSON.stringify(after)}`);
             assert.equal((await web.report(page)).level_state, 'ToBeStarted', `${moment}: the game starts`);
             const kind = ['the older values', 'the first value only', 'the newer values'][allowed.findIndex(
                 (a) => a.SoundToggle === found.SoundToggle && a.MusicToggle === found.MusicToggle)];
             t.diagnostic(`closed ${moment}: the next visit found ${kind} ${JSON.stringify(found)}`);
           }
           // The store still saves, and what is saved of it is its file alone, a few pages
           // however many commits it has had: no log beside it, saved again with each commit.
           for (let i = 0; i < 10; i++) await web.toggleSetting(page, 'VibrationRow', 'HapticsToggle');
           await web.savedToDisk(page);
           const files = await storedFiles(page);
           const store = Object.keys(files).filter((f) => /prefs\.sqlite/.test(f));
           assert.deepEqual(store, ['/data/prefs.sqlite'], JSON.stringify(files));
           assert.ok(files['/data/prefs.sqlite'] <= 16384, JSON.stringify(files));
           assert.deepEqual(storeTrouble(lines), [], 'every visit opened its saved data cleanly');
         } finally {
           await browser.close();
         }
       });
});

test('no page wrote an error to the console', () => {
  assert.deepEqual(env.problems, []);
});
