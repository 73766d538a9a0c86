// What the browser tests share: the built page (build/web) served on 127.0.0.1, headless
// Chromium with the system's SwiftShader, a phone's screen (390 x 844 CSS pixels at a device
// pixel ratio of 3, with touch), and the page's own calls (Module.kickback) read from node.
import {spawn} from 'node:child_process';
import {dirname, join} from 'node:path';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
export const kSeed = 1;

function startServer() {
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

// The server and the browser for the file's tests, started before them and stopped after.
// `problems` collects every console error and uncaught page error of every page opened.
export function useBrowser() {
  const env = {address: null, browser: null, problems: []};
  let server;
  before(async () => {
    ({server, address: env.address} = await startServer());
    env.browser = await puppeteer.launch({
      executablePath: process.env.KICKBACK_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
             '--disable-component-update', '--no-first-run',
             // Frames as fast as they are drawn: headless Chromium otherwise paces them slowly.
             '--disable-gpu-vsync', '--disable-frame-rate-limit',
             // Sound only after the player's touch, as a phone's browser allows it.
             '--autoplay-policy=document-user-activation-required',
             ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
    });
  });
  after(async () => {
    if (env.browser) await env.browser.close();
    if (server) server.kill();
  });
  return env;
}

// A phone-sized page in `context`. `beforeLoad`: a function run in the page before its own
// scripts, at every load (a stand-in for something the browser would do, given `arg`).
export async function openPage(env, context, {beforeLoad, arg, console: lines} = {}) {
  const page = await context.newPage();
  // The tab in front, as a player's is (a tab left behind by another test would not draw).
  await page.bringToFront();
  page.on('console', (m) => {
    if (lines) lines.push({type: m.type(), text: m.text()});
    if (m.type() === 'error') env.problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => env.problems.push(`page: ${e.message}`));
  await page.emulate({viewport: kPhone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile Safari/537.36'});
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
export async function tapButton(page, name) {
  await page.waitForFunction((n) => Module.kickback.buttonPoint(n) !== null, {timeout: 30000, polling: 50}, name);
  const at = await page.evaluate((n) => Module.kickback.buttonPoint(n), name);
  await page.touchscreen.tap(at.x, at.y);
}

// The start button touched: level 1 in play.
export async function startPlay(page) {
  const at = await startPoint(page);
  await page.touchscreen.tap(at.x, at.y);
  await page.waitForFunction(() => Module.kickback.report().level_state === 'InPlay', {timeout: 10000, polling: 'raf'});
}
