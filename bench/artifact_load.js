// The peer side of artifact_load.py: the artifact's JSON read and one @fluent/bundle bundle per
// locale built from its linked texts.
// Usage: node --expose-gc artifact_load.js MODULE_DIR FILE...   Prints one line per file:
//   bytes first_run_milliseconds best_milliseconds heap_kilobytes
// where heap_kilobytes is the growth of the used heap while the first set of bundles is alive.
"use strict";
const fs = require("fs");
const path = require("path");

const { FluentBundle, FluentResource } = require(path.join(process.argv[2], "@fluent/bundle"));

function milliseconds(start) {
  return Number(process.hrtime.bigint() - start) / 1e6;
}

function load(text) {
  const artifact = JSON.parse(text);
  const bundles = new Map();
  for (const [locale, linked] of Object.entries(artifact.artifacts)) {
    const bundle = new FluentBundle(locale.replace(/-u-.*/, ""), { useIsolating: false });
    const errors = bundle.addResource(new FluentResource(linked));
    if (errors.length) throw new Error(`${locale}: ${errors[0]}`);
    bundles.set(locale, bundle);
  }
  return { artifact, bundles };
}

for (const file of process.argv.slice(3)) {
  const bytes = fs.readFileSync(file);
  const text = bytes.toString("utf8");
  global.gc();
  const heapBefore = process.memoryUsage().heapUsed;
  let start = process.hrtime.bigint();
  let loaded = load(text);
  const first = milliseconds(start);
  global.gc();
  const heapKilobytes = Math.round((process.memoryUsage().heapUsed - heapBefore) / 1024);
  loaded = null;
  let best = Infinity;
  const began = Date.now();
  for (let run = 0; run < 3 || Date.now() - began < 500; ++run) {
    start = process.hrtime.bigint();
    loaded = load(text);
    best = Math.min(best, milliseconds(start));
  }
  console.log(`${bytes.length} ${first.toFixed(3)} ${best.toFixed(3)} ${heapKilobytes}`);
}
