// The peer side of the differential suite: reads sources separated by NUL bytes from standard
// input, parses each with @fluent/syntax and prints one JSON line per source in the normalized
// form that fluent_probe prints.
// Usage: node reference_tree.js MODULE_DIR
"use strict";
const path = require("path");
const { FluentParser } = require(path.join(process.argv[2], "@fluent/syntax"));

const parser = new FluentParser({ withSpans: false });

function pattern(value) {
  return value.elements.map((element) =>
    element.type === "TextElement" ? element.value : ["P", expression(element.expression)]);
}

function expression(node) {
  if (node.type === "SelectExpression") {
    return ["Select", inline(node.selector), node.variants.map((variant) => [
      variant.key.type === "Identifier" ? ["Id", variant.key.name] : ["Num", variant.key.value],
      pattern(variant.value), variant.default])];
  }
  return inline(node);
}

function args(node) {
  return [node.positional.map(inline), node.named.map((arg) => [arg.name.name, inline(arg.value)])];
}

function inline(node) {
  switch (node.type) {
    case "StringLiteral": return ["Str", node.value];
    case "NumberLiteral": return ["Num", node.value];
    case "FunctionReference": return ["Fn", node.id.name, args(node.arguments)];
    case "MessageReference": return ["Msg", node.id.name, node.attribute ? node.attribute.name : null];
    case "TermReference":
      return ["Term", node.id.name, node.attribute ? node.attribute.name : null,
        node.arguments ? args(node.arguments) : null];
    case "VariableReference": return ["Var", node.id.name];
    case "Placeable": return ["P", expression(node.expression)];
  }
  throw new Error(`unknown node ${node.type}`);
}

function entry(node) {
  switch (node.type) {
    case "Message":
    case "Term":
      return [node.type, node.id.name, node.value ? pattern(node.value) : null,
        node.attributes.map((attribute) => [attribute.id.name, pattern(attribute.value)]),
        node.comment ? node.comment.content : null];
    case "Comment":
    case "GroupComment":
    case "ResourceComment":
      return [node.type, node.content];
    case "Junk":
      return ["Junk", node.content];
  }
  throw new Error(`unknown entry ${node.type}`);
}

const chunks = [];
process.stdin.on("data", (chunk) => chunks.push(chunk));
process.stdin.on("end", () => {
  const sources = Buffer.concat(chunks).toString("utf8").split("\0");
  const lines = sources.map((source) => JSON.stringify(parser.parse(source).body.map(entry)));
  process.stdout.write(lines.join("\n") + "\n");
});
