// The peer analysis: acorn parses the wrapped text as a module, eslint-scope lists what the
// module scope lets through. Offsets come back as UTF-8 bytes of the caller's input.
import * as acorn from "acorn";
import * as eslintScope from "eslint-scope";

export const WRAPPERS = {
  expression: ["async function __nelvo_browser_expression__() { return (\n", "\n); }"],
  statement: ["async function __nelvo_browser_expression__() {\n", "\n}"],
};

// utf8[i] is the UTF-8 byte offset of UTF-16 code unit i.
export function utf8Offsets(text) {
  const offsets = new Uint32Array(text.length + 1);
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    offsets[i] = bytes;
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        offsets[++i] = bytes + 2;
        bytes += 4;
        continue;
      }
      bytes += 3;
    } else bytes += 3;
  }
  offsets[text.length] = bytes;
  return offsets;
}

export function parseModule(text) {
  return acorn.parse(text, { ecmaVersion: "latest", sourceType: "module", ranges: true });
}

export function analyze(input, mode) {
  const [prefix, suffix] = WRAPPERS[mode];
  const text = prefix + input + suffix;
  let ast;
  let manager;
  try {
    ast = parseModule(text);
    manager = eslintScope.analyze(ast, { ecmaVersion: 2022, sourceType: "module" });
  } catch {
    return [false, []];
  }
  const offsets = utf8Offsets(text);
  const start = offsets[prefix.length];
  const end = offsets[prefix.length + input.length];
  const references = [];
  for (const reference of manager.globalScope.through) {
    references.push(reference);
  }
  // The wrapper's own `arguments` is free for the input, as in the native analysis.
  for (const scope of manager.scopes) {
    if (scope.type !== "function" || scope.block.range[0] !== 0) continue;
    const implicit = scope.set.get("arguments");
    if (implicit && implicit.defs.length === 0) references.push(...implicit.references);
  }
  const result = [];
  for (const reference of references) {
    const [s, e] = reference.identifier.range;
    const bs = offsets[s];
    const be = offsets[e];
    if (bs < be && bs >= start && be <= end) result.push([reference.identifier.name, bs - start, be - start]);
  }
  result.sort((a, b) => a[1] - b[1] || a[2] - b[2] || (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  return [true, result];
}

// Expressions of a module, as UTF-8 byte ranges, for slicing a corpus into expression inputs.
export function expressionRanges(text, limit) {
  let ast;
  try {
    ast = acorn.parse(text, { ecmaVersion: "latest", sourceType: "module", ranges: true, allowReturnOutsideFunction: true, allowAwaitOutsideFunction: true });
  } catch {
    return [];
  }
  const offsets = utf8Offsets(text);
  const ranges = [];
  const pending = [ast];
  while (pending.length && ranges.length < limit) {
    const node = pending.pop();
    if (node.type && node.type.endsWith("Expression") && node.type !== "FunctionExpression") {
      ranges.push([offsets[node.range[0]], offsets[node.range[1]]]);
    }
    for (const key of Object.keys(node)) {
      const value = node[key];
      if (Array.isArray(value)) for (const item of value) { if (item && typeof item.type === "string") pending.push(item); }
      else if (value && typeof value.type === "string") pending.push(value);
    }
  }
  return ranges;
}

// A module whose first function expression is an initializer `async function ({ scope }) {...}`:
// the references inside it that the module lets through, and the references of its `scope`
// parameter, as UTF-8 byte ranges of the text.
export function analyzeInitializer(text) {
  let manager;
  try {
    manager = eslintScope.analyze(parseModule(text), { ecmaVersion: 2022, sourceType: "module" });
  } catch {
    return [false, [], []];
  }
  const offsets = utf8Offsets(text);
  const scope = manager.scopes.find(s => s.type === "function");
  if (!scope) return [true, [], []];
  const [from, to] = scope.block.range;
  const free = [];
  for (const reference of manager.globalScope.through) {
    const [s, e] = reference.identifier.range;
    if (s >= from && e <= to) free.push([reference.identifier.name, offsets[s], offsets[e]]);
  }
  free.sort((a, b) => a[1] - b[1] || a[2] - b[2] || (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  const parameter = scope.set.get("scope");
  const references = parameter ? parameter.references.map(r => [offsets[r.identifier.range[0]], offsets[r.identifier.range[1]]]) : [];
  references.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  return [true, free, references];
}
