// The peer side of catalog_messages.py: the same authored messages in one @fluent/bundle bundle,
// formatted per call with fresh argument objects.
// Usage: node catalog_messages.js MODULE_DIR FTL_FILE CALLS   Prints one line per shape:
//   shape nanoseconds_per_call (CPU time, as the Python side counts it)
"use strict";
const fs = require("fs");
const path = require("path");

const { FluentBundle, FluentResource } = require(path.join(process.argv[2], "@fluent/bundle"));
const source = fs.readFileSync(process.argv[3], "utf8");
const calls = Number(process.argv[4]);

const bundle = new FluentBundle("en", { useIsolating: false });
const errors = bundle.addResource(new FluentResource(source));
if (errors.length) throw new Error(String(errors[0]));

const shapes = {
  variable: ["hello", (i) => ({ name: `Ada ${i % 97}` })],
  number: ["total", (i) => ({ amount: 1234.5 + (i % 97) })],
  plural: ["items", (i) => ({ count: i % 3 })],
  nested: ["nested", (i) => ({ name: `Ada ${i % 97}`, kind: i % 2 ? "cat" : "dog" })],
};

function perCall(id, makeArgs) {
  const pattern = bundle.getMessage(id).value;
  const inputs = Array.from({ length: 1024 }, (_, i) => makeArgs(i));
  let best = Infinity;
  for (let run = 0; run < 7; ++run) {
    const start = process.cpuUsage();
    for (let i = 0; i < calls; ++i) {
      const errs = [];
      bundle.formatPattern(pattern, inputs[i & 1023], errs);
      if (errs.length) throw new Error(String(errs[0]));
    }
    const used = process.cpuUsage(start);
    best = Math.min(best, ((used.user + used.system) * 1000) / calls);
  }
  return best;
}

for (const [shape, [id, makeArgs]] of Object.entries(shapes)) {
  console.log(`${shape} ${perCall(id, makeArgs).toFixed(1)}`);
}
