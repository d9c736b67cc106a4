// The peer timed in a warm node process: reads {"inputs": [[mode, input], ...], "warmups": n}
// on stdin, warms up (20 runs unless told), then prints the best microseconds per input over
// several runs and the peak RSS.
// Mode "initializer" analyses a whole component source as the initializer oracle does.
import { analyze, analyzeInitializer } from "./analysis.mjs";

let text = "";
for await (const chunk of process.stdin) text += chunk;
const { inputs, warmups = 20 } = JSON.parse(text);
const runOnce = () => {
  for (const [mode, input] of inputs) mode === "initializer" ? analyzeInitializer(input) : analyze(input, mode);
};
for (let i = 0; i < warmups; i++) runOnce();
let best = Infinity;
const began = performance.now();
for (let run = 0; run < 5 || performance.now() - began < 1000; run++) {
  const start = performance.now();
  runOnce();
  best = Math.min(best, performance.now() - start);
}
process.stdout.write(JSON.stringify({ us_per_input: (best * 1000) / inputs.length, max_rss_kb: process.resourceUsage().maxRSS }) + "\n");
