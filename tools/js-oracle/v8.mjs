// V8's verdict on module texts, the browser's own: a persistent worker on a pipe, one JSON
// request per line in, one JSON answer per line out.
//   {"modules": ["...", ...]} -> [true | "SyntaxError message" | null, ...]
// null is a text V8 gave up on (its stack ran out), which says nothing of the language.
// Compiling a SourceTextModule parses the text as a module with every early error checked and
// runs nothing.
import vm from "node:vm";
import { createInterface } from "node:readline";

function verdict(text) {
  try {
    new vm.SourceTextModule(text);
    return true;
  } catch (error) {
    return error instanceof SyntaxError ? error.message : null;
  }
}

const lines = createInterface({ input: process.stdin, crlfDelay: Infinity });
for await (const line of lines) {
  const { modules } = JSON.parse(line);
  process.stdout.write(JSON.stringify(modules.map(verdict)) + "\n");
}
