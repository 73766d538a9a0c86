// The headless runner under node, before its module is compiled.
//
// How V8 compiles the game. By default it compiles each function with its quick baseline
// compiler on the main thread at the function's first call, and recompiles a function with its
// optimising compiler once it has run a while. A run here is short (a level's play takes about a
// tenth of a second) and calls a few thousand functions for the first time in its first frames:
// compiled one by one as they were reached, they held the frames up, and functions recompiled
// while the run had already passed them won nothing back. So every function is compiled when the
// module is instantiated, on the compiler's threads, and only what runs far longer than a frame's
// share is recompiled. Flags about this given to node itself on its command line win (to measure
// the difference, for one).
(function() {
  var kCompiling = /^--(no-)?(wasm-lazy-compilation|liftoff|wasm-dynamic-tiering|wasm-tier-up|wasm-tiering-budget)\b/;
  if (process.execArgv.some(function(arg) { return kCompiling.test(arg); })) return;
  var v8 = require('v8');
  v8.setFlagsFromString('--no-wasm-lazy-compilation');
  v8.setFlagsFromString('--wasm-tiering-budget=20000000');
})();

// The module from the file beside this one, read here: emscripten's loader would fetch it, and
// node's fetch takes no file paths.
Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'kickback_node.wasm'));
