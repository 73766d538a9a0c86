// What the browser tests share: the built page (build/web) served on 127.0.0.1, headless
// Chromium with the system's SwiftShader, a phone's screen (390 x 844 CSS pixels at a device
// pixel ratio of 3, with touch), and the page's own calls (Module.kickback) read from node.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
// A desktop browser's window, wider than the game's portrait.
export const kDesktop = {width: 1600, height: 900, deviceScaleFactor: 1, isMobile: false, hasTouch: false};
const kUserAgents = {
  phone: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile Safari/537.36',
  desktop: 'Mozilla/5.0 (X11; Linux x86_64) Chrome/140 Safari/537.36',
};
export const kSeed = 1;
// The headless runner's screen, which the committed solutions were recorded on.
const kRecordedScreen = {width: 1080, height: 1920};

// The page's server (scripts/web/serve.py) on a free port: {server, address}.
export function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [join(root, 'scripts/web/serve.py'), '--port', '0'],
                         {stdio: ['ignore', 'pipe', 'inherit']});
    server.on('error', reject);
    server.stdout.on('data', (chunk) => {
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(chunk));
      if (found) resolve({server, address: found[0]});
    });
    server.on('exit', (code) => reject(new Error(`the page's server stopped (${code})`)));
  });
}

// Headless Chromium with the system's SwiftShader. `userDataDir`: a browser profile kept in that
// folder (what a player's browser keeps between visits), else a fresh one thrown away at close.
export function launch({userDataDir} = {}) {
  return puppeteer.launch({
    executablePath: process.env.KICKBACK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
           '--disable-component-update', '--no-first-run',
           // Frames as fast as they are drawn: headless Chromium otherwise paces them slowly.
           '--disable-gpu-vsync', '--disable-frame-rate-limit',
           // Sound only after the player's touch, as a phone's browser allows it.
           '--autoplay-policy=document-user-activation-required',
           ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
}

// The page's server for the file's tests, started before them and stopped after. `problems`
// collects every console error and uncaught page error of every page opened.
export function useServer() {
  const env = {address: null, browser: null, problems: []};
  let server;
  before(async () => {
    ({server, address: env.address} = await startServer());
  });
  after(() => {
    if (server) server.kill();
  });
  return env;
}

// The server and one browser for the file's tests.
export function useBrowser() {
  const env = useServer();
  before(async () => {
    env.browser = await launch();
  });
  after(async () => {
    if (env.browser) await env.browser.close();
  });
  return env;
}

// A phone-sized page in `context` (or the screen `viewport`: kDesktop). `beforeLoad`: a function
// run in the page before its own scripts, at every load (a stand-in for something the browser
// would do, given `arg`).
export async function openPage(env, context, {beforeLoad, arg, console: lines, viewport = kPhone} = {}) {
  const page = await context.newPage();
  // The tab in front, as a player's is (a tab left behind by another test would not draw).
  await page.bringToFront();
  page.on('console', (m) => {
    if (lines) lines.push({type: m.type(), text: m.text()});
    if (m.type() === 'error') env.problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => env.problems.push(`page: ${e.message}`));
  await page.emulate({viewport, userAgent: viewport.hasTouch ? kUserAgents.phone : kUserAgents.desktop});
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad, arg);
  return page;
}

// Opens the page and waits for its first frame. Software GL draws a phone's 3.5 million pixels
// slowly, and the game does not depend on what is drawn: frames after the first are drawn only
// where a test looks at them.
export async function load(env, page, query = `seed=${kSeed}&fixedStep=1`) {
  await page.goto(`${env.address}?${query}`);
  await page.waitForFunction(() => window.Module && Module.kickback.started, {timeout: 60000});
  await page.evaluate(() => Module.kickback.setDrawing(false));
}

export const report = (page) => page.evaluate(() => Module.kickback.report());
export const frames = (page) => page.evaluate(() => Module.kickback.frames());
export const untilFrame = (page, frame) =>
  page.waitForFunction((f) => Module.kickback.frames() >= f, {timeout: 120000, polling: 'raf'}, frame);
export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page's clock, frames and game time, read together.
export const sample = (page) =>
  page.evaluate(() => ({ms: performance.now(), frames: Module.kickback.frames(),
                        beats: window.__beats ? window.__beats() : null, game: Module.kickback.report().game_seconds}));

// The start button once the splash has gone, in CSS pixels.
export async function startPoint(page) {
  await page.waitForFunction(() => Module.kickback.startPoint() !== null, {timeout: 60000, polling: 50});
  return page.evaluate(() => Module.kickback.startPoint());
}

// Taps the button of that name once it can be tapped.
export async function tapButton(page, name, timeout = 30000) {
  await page.waitForFunction((n) => Module.kickback.buttonPoint(n) !== null, {timeout, polling: 50}, name);
  const at = await page.evaluate((n) => Module.kickback.buttonPoint(n), name);
  await page.touchscreen.tap(at.x, at.y);
}

// The start button touched: level 1 in play.
export async function startPlay(page) {
  const at = await startPoint(page);
  await page.touchscreen.tap(at.x, at.y);
  await page.waitForFunction(() => Module.kickback.report().level_state === 'InPlay', {timeout: 10000, polling: 'raf'});
}

// A preference key's stored value as the game reads it now (null: none).
export const pref = (page, key) => page.evaluate((k) => Module.kickback.pref(k), key);

// The settings panel opened and the toggle of that row touched; its key committed.
export async function toggleSetting(page, row, key) {
  const before = await pref(page, key);
  if ((await report(page)).panel !== 'Settings') await tapButton(page, 'SettingsButton');
  await tapButton(page, row);
  await page.waitForFunction((k, b) => Module.kickback.pref(k) !== b, {timeout: 10000, polling: 50}, key, before);
}

// Everything the game committed so far is in IndexedDB: the page has said so (Module.kickback.
// allSaved(), true once a save that began after the last change has finished).
export const savedToDisk = (page) =>
  page.waitForFunction(() => Module.kickback.allSaved(), {timeout: 20000, polling: 50});

// Level 1 won by its committed winning taps (tests/e2e/data/solutions.json), fed as touches by
// frame to a page just opened on a fresh profile, and the reward taken with the reward panel's
// Continue button. Returns the winning frame's report and the saved level and cash after it.
export async function winLevel1(page) {
  const solutions = JSON.parse(readFileSync(join(root, 'tests/e2e/data/solutions.json'), 'utf8'));
  const replay = solutions.levels.find((l) => Number(l.level) === 1).replay;
  assert.equal(Number(replay.seed), kSeed, 'the page runs with the seed the solution was recorded with');
  const screen = await page.evaluate(() => Module.kickback.screen());
  const firstFrame = Math.min(...replay.input.map((e) => e.frame));
  assert.ok((await frames(page)) < firstFrame, 'the touches are queued before their frames come');
  // On a phone taller than the recorded screen the interface keeps its scale across and gives
  // the extra height to the top and bottom edges, so a tap keeps its place measured in screen
  // widths from the bottom left: the start button, at the bottom, is where it was tapped.
  const scale = screen.width / kRecordedScreen.width;
  assert.ok(screen.height / screen.width >= kRecordedScreen.height / kRecordedScreen.width,
            `the phone is at least as tall as the recorded screen: ${JSON.stringify(screen)}`);
  await page.evaluate((events, s) => {
    for (const e of events) Module.kickback.touchAt(e.frame, e.finger, e.event, e.x * s, e.y * s);
  }, replay.input, scale);
  await untilFrame(page, Number(replay.frames));
  const won = await report(page);
  assert.equal(won.multiplier, Number(solutions.levels[0].multiplier), `won as recorded: ${JSON.stringify(won)}`);
  // The reward is paid when the player goes on from the reward panel.
  await tapButton(page, 'ContinueButton', 60000);
  await page.waitForFunction(() => Module.kickback.saved().cash > 0, {timeout: 30000, polling: 50});
  return {won, saved: await page.evaluate(() => Module.kickback.saved())};
}
