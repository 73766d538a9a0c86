// Replays recorded on the desktop, played by the headless runner built to WebAssembly: every
// committed solution (recorded by the desktop's check-levels) must replay there hash for hash,
// as it does on the desktop. The two builds share the game's code but not its compiler or C
// library, so this holds only while the browser build computes every state bit as the desktop
// does (its trigonometry is glibc's, scripts/web/glibc_math.sh).
//   node --test tests/web/cross_replay_test.mjs   (scripts/web.sh --test builds and runs it)
// KICKBACK_NODE_RUNNER names the runner (default: the CI build's, build/web-ci).
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {availableParallelism, tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {after, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {promisify} from 'node:util';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const run = promisify(execFile);
const runner = process.env.KICKBACK_NODE_RUNNER ?? join(root, 'build', 'web-ci', 'kickback_node.js');
const {levels} = JSON.parse(readFileSync(join(root, 'tests', 'e2e', 'data', 'solutions.json'), 'utf8'));
const work = mkdtempSync(join(tmpdir(), 'kickback-cross-replay-'));
after(() => rmSync(work, {recursive: true, force: true}));

// The runner's last line: "Replayed N of N frames (...): every hash matches the recording", or
// the frame at which the state first parted from it.
async function replay(level) {
  const file = join(work, `level${level.level}.json`);
  writeFileSync(file, JSON.stringify(level.replay));
  // A replay that parts exits with an error; its output says where (a runner that cannot start
  // has none: the error's message stands for it).
  const {stdout = '', message = ''} =
      await run(process.execPath, [runner, 'replay', file], {maxBuffer: 1 << 24}).catch((error) => error);
  if (!stdout) return message;
  return stdout.replace(/\x1B\[K/g, '').split(/[\r\n]/).filter((line) => line.includes('Replayed')).pop() ?? stdout.slice(-200);
}

describe('desktop-recorded solutions replayed by the node runner', {concurrency: availableParallelism()}, () => {
  test('the runner is built', () => assert.ok(existsSync(runner), `${runner} is missing (scripts/web.sh builds it)`));
  for (const level of levels) {
    test(`level ${level.level}: every hash matches (${level.replay.frames} frames)`, async () => {
      const line = await replay(level);
      assert.match(line, /every hash matches the recording/, `level ${level.level}: ${line}`);
    });
  }
});
