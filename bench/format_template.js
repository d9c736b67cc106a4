// The peer side of format_template.py: formats each file with prettier's HTML formatter.
// Usage: node format_template.js MODULE_DIR FILE...   Prints one line per file:
//   bytes first_run_milliseconds best_milliseconds
// The best run is taken after warm-up, over at least 3 runs and half a second.
"use strict";
const fs = require("fs");
const path = require("path");

function milliseconds(start) {
  return Number(process.hrtime.bigint() - start) / 1e6;
}

async function main() {
  const prettier = await import(path.join(process.argv[2], "prettier", "index.mjs"));
  const options = { parser: "html", printWidth: 100, tabWidth: 2 };
  for (const file of process.argv.slice(3)) {
    const text = fs.readFileSync(file, "utf8");
    let start = process.hrtime.bigint();
    const formatted = await prettier.format(text, options);
    const first = milliseconds(start);
    if (formatted.length === 0) throw new Error(`${file}: nothing formatted`);
    let best = Infinity;
    const began = Date.now();
    for (let run = 0; run < 3 || Date.now() - began < 500; ++run) {
      start = process.hrtime.bigint();
      await prettier.format(text, options);
      best = Math.min(best, milliseconds(start));
    }
    console.log(`${Buffer.byteLength(text)} ${first.toFixed(3)} ${best.toFixed(3)}`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
