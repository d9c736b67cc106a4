// A persistent worker on a pipe: one JSON request per line in, one JSON answer per line out.
//   {"input": "...", "mode": "expression"}    -> [ok, [[name, start, end], ...]]
//   {"expressions": "...", "limit": 50}        -> [[start, end], ...] (UTF-8 byte ranges)
//   {"initializer": "..."}                     -> [ok, free references, scope references]
import { createInterface } from "node:readline";
import { analyze, analyzeInitializer, expressionRanges } from "./analysis.mjs";

const lines = createInterface({ input: process.stdin, crlfDelay: Infinity });
for await (const line of lines) {
  const request = JSON.parse(line);
  const answer = "expressions" in request ? expressionRanges(request.expressions, request.limit ?? 50)
    : "initializer" in request ? analyzeInitializer(request.initializer)
    : analyze(request.input, request.mode);
  process.stdout.write(JSON.stringify(answer) + "\n");
}
