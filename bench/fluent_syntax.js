// The peer side of fluent_syntax.py: parses each file with @fluent/syntax, spans on.
// Usage: node --expose-gc fluent_syntax.js MODULE_DIR FILE...   Prints one line per file:
//   bytes first_run_milliseconds best_milliseconds tree_kilobytes
// where tree_kilobytes is the growth of the used heap while the first tree is alive.
"use strict";
const fs = require("fs");
const path = require("path");

const { FluentParser } = require(path.join(process.argv[2], "@fluent/syntax"));

function milliseconds(start) {
  return Number(process.hrtime.bigint() - start) / 1e6;
}

for (const file of process.argv.slice(3)) {
  const bytes = fs.readFileSync(file);
  const text = bytes.toString("utf8");
  global.gc();
  const heapBefore = process.memoryUsage().heapUsed;
  let start = process.hrtime.bigint();
  let tree = new FluentParser({ withSpans: true }).parse(text);
  const first = milliseconds(start);
  global.gc();
  const treeKilobytes = Math.round((process.memoryUsage().heapUsed - heapBefore) / 1024);
  if (tree.body.some((entry) => entry.type === "Junk")) throw new Error(`${file}: not parsed`);
  tree = null;
  let best = Infinity;
  const began = Date.now();
  for (let run = 0; run < 3 || Date.now() - began < 500; ++run) {
    start = process.hrtime.bigint();
    tree = new FluentParser({ withSpans: true }).parse(text);
    best = Math.min(best, milliseconds(start));
  }
  console.log(`${bytes.length} ${first.toFixed(3)} ${best.toFixed(3)} ${treeKilobytes}`);
}
