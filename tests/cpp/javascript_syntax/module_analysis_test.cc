/*
 * Runs JavaScript module texts through parse_module and build_semantic_model and checks the
 * verdict, the resolved references and the diagnostics. Three tables pair a text with whether it
 * is to be accepted, and one helper folds both stages into a yes or no. The scoping tests keep the
 * module beside its model, since a reference holds indices: into the module's name table for its
 * spelling, into the model's symbols for its declaration. Later tests check exact diagnostics and
 * extremes of length, nesting and stack size. Spans are half-open offsets into the text, so
 * editing a test's source shifts the numbers it expects.
 */
#include "javascript_syntax/module_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stack_guard/thread_with_stack.h"

namespace {

using javascript_syntax::build_semantic_model;
using javascript_syntax::parse_module;

// True only when both stages report nothing. The semantic pass runs only on a module that parsed
// without errors, so false does not tell which stage refused; a test that cares has to read the
// errors itself, as AsyncAndOfAcrossLinesHeadNoLoop does.
bool accepted(std::string_view text) {
  auto module = parse_module(text);
  if (!module.errors().empty()) return false;
  return build_semantic_model(module).errors.empty();
}

// One row of a table. The text is a C string and ends at its first NUL, so a source holding NUL
// bytes needs a std::string built with a length instead. Mind the two levels of escapes: a doubled
// backslash before `u0061` reaches the parser as a JavaScript escape, while a single one before
// `u2028` is replaced by the character itself when the C++ is compiled.
struct ModuleCase {
  const char* text;
  bool ok;
};

// Module-level rules the browser wrapper never reaches: imports, exports, the top level.
class ModuleRules : public testing::TestWithParam<ModuleCase> {};

// The text is streamed into the message because gtest has no printer for ModuleCase and would show
// a failing row as raw bytes.
TEST_P(ModuleRules, AcceptOrReject) { EXPECT_EQ(accepted(GetParam().text), GetParam().ok) << GetParam().text; }

// Some rows turn on subtle rules. At a module's top level functions bind as `let` does, so two of
// one name clash, while `var v; var v` is fine. An arrow has no `new.target` of its own and needs
// an enclosing function or class field to supply one. Attribute keys are compared decoded, so the
// escaped spelling of `type` is a duplicate. `with` may stand on the line after the module name,
// but `assert` there begins a new statement, and `assert {` on one line cannot be one. `export
// default async` before a line break exports the value of a variable named `async`.
INSTANTIATE_TEST_SUITE_P(
    Table, ModuleRules,
    testing::Values(ModuleCase{"import a, { b as c, 'd' as e } from 'm'; import * as n from 'm'; a + c + e + n", true},
                    ModuleCase{"import { 'd' } from 'm'", false},
                    ModuleCase{"import a from 'm'; let a", false},
                    ModuleCase{"import { a, a } from 'm'", false},
                    ModuleCase{"import eval from 'm'", false},
                    ModuleCase{"import { default as d } from 'm'; d", true},
                    ModuleCase{"export const a = 1; export function f() {} export class C {} export { a as b }", true},
                    ModuleCase{"export { a }", false},
                    ModuleCase{"let a; export { a, a }", false},
                    ModuleCase{"let a; export { a as 'x y' }", true},
                    ModuleCase{"export { 'x' }", false},
                    ModuleCase{"export { a } from 'm'; export * from 'n'; export * as ns from 'o'", true},
                    ModuleCase{"export default 1; export default 2", false},
                    ModuleCase{"export default function f() {} f()", true},
                    ModuleCase{"let a; export { a as default }; export default 1", false},
                    ModuleCase{"export let [x, { y }] = z; export { x }", false},
                    ModuleCase{"{ export let a }", false},
                    ModuleCase{"function f() { import x from 'y' }", false},
                    ModuleCase{"await 1; for await (const x of y) ;", true},
                    ModuleCase{"function f() {} var f", false},
                    ModuleCase{"function f() {} function f() {}", false},
                    ModuleCase{"var v; var v", true},
                    ModuleCase{"return 1", false},
                    ModuleCase{"new.target", false},
                    ModuleCase{"() => new.target", false},
                    ModuleCase{"function f() { return () => new.target }", true},
                    ModuleCase{"super.x", false},
                    ModuleCase{"arguments", true},
                    ModuleCase{"yield", false},
                    ModuleCase{"#!/usr/bin/env node\nx", true},
                    ModuleCase{"x\n#!y", false},
                    ModuleCase{"class A { static x = new.target; y = () => new.target }", true},
                    ModuleCase{"export default async\nfunction f() {}", true},
                    ModuleCase{"import a from 'm' with { type: 'json' }; import b from 'n'\nwith { type: 'json' }", true},
                    ModuleCase{"export * from 'm' with { type: 'json' }; export { a } from 'n' assert { type: 'json' }", true},
                    ModuleCase{"import a from 'm'\nassert { type: 'json' }", false},
                    ModuleCase{"import a from 'm' with { type: 'json', 'typ\\u0065': 'css' }", false},
                    ModuleCase{"export { a as '\\uD800' }; var a", false},
                    ModuleCase{"export default const a = 1", false},
                    ModuleCase{"let \\u{1E5D0}", true},  // Unicode 16
                    ModuleCase{"let \u0E33, \u309B", true},  // ID_Start, though not XID_Start
                    ModuleCase{"var ev\\u0061l", false},  // escaped, still `eval` at the top level
                    ModuleCase{"function f() { var ev\\u0061l }", true},  // as V8's pre-parser reads it
                    ModuleCase{"(function () { var ev\\u0061l })", false},
                    ModuleCase{"function f(\\u0061rguments) {}", true},  // lazy: replaces the implicit one
                    ModuleCase{"(function (\\u0061rguments) {})", false},
                    ModuleCase{"class A extends B { constructor() { new super() } }", false},
                    ModuleCase{"class A extends B { constructor() { new super.x() } }", true},
                    ModuleCase{"arguments: ;", true},
                    ModuleCase{"class C { static { arguments: ; } }", false},
                    ModuleCase{"class C { x = () => { arguments: ; } }", false},
                    ModuleCase{"class C { x = function () { arguments: ; } }", true}));

// Nothing continues an arrow function: after a line break its statement, declaration or class
// field ends, and the next line begins anew, even with an operator that could otherwise go on.
class ArrowLineBreaks : public testing::TestWithParam<ModuleCase> {};

TEST_P(ArrowLineBreaks, AcceptOrReject) { EXPECT_EQ(accepted(GetParam().text), GetParam().ok) << GetParam().text; }

// What follows the break decides a row. After `() => {}` a `/` on the next line opens a regular
// expression in a new statement; after `() => x` the body is still open, so `/a/g` divides x by a,
// then by g. Inside parentheses, brackets or a for loop's head no statement can end, so `+a` has
// nothing to attach to and the text is rejected. In a class the next line must be able to begin a
// member: `in() {}` and `*[Symbol.iterator]() {}` can, `(a)` cannot.
INSTANTIATE_TEST_SUITE_P(
    Table, ArrowLineBreaks,
    testing::Values(ModuleCase{"const f = () => {}\n/^a/.test(s) && go()", true},
                    ModuleCase{"const f = () => {}\n/=a/g.test(s)", true},
                    ModuleCase{"f = async x => {}\r\n+a", true},
                    ModuleCase{"f = () => {}\r-a", true},
                    ModuleCase{"f = (a) => {}\u2028/a/", true},
                    ModuleCase{"f = async () => {}\u2029/a/", true},
                    ModuleCase{"f = () => {} // c\n/a/", true},
                    ModuleCase{"f = () => {} /*\n*/ /a/", true},
                    ModuleCase{"f = () => {}\n\n*a", false},  // a new statement cannot begin with `*`
                    ModuleCase{"f = () => () => {}\n+a", true},
                    ModuleCase{"export default () => {}\n-a", true},
                    ModuleCase{"class S {\n  h = () => {}\n  *[Symbol.iterator]() {}\n}", true},
                    ModuleCase{"class S { h = () => {}\n in() {} }", true},
                    ModuleCase{"class S { static h = () => {}\n instanceof = 1 }", true},
                    ModuleCase{"f = () => {} /a/", false},
                    ModuleCase{"f = () => {} /* c */ + a", false},
                    ModuleCase{"class S { h = () => {} *g() {} }", false},
                    ModuleCase{"class S { h = () => x\n*g() {} }", false},  // the body goes on
                    ModuleCase{"f = () => x\n/a/g", true},                   // a division, in the body
                    ModuleCase{"g(() => {}\n+a)", false},
                    ModuleCase{"[() => {}\n/a/]", false},
                    ModuleCase{"for (let f = () => {}\n+a;;) break", false},
                    ModuleCase{"f = () => {}\n(g)", true},  // nor a call, index or template
                    ModuleCase{"f = async () => {}\r\n[a]", true},
                    ModuleCase{"f = x => {}\u2028`t`", true},
                    ModuleCase{"f = () => {} /*\n*/ `t${a}`", true},
                    ModuleCase{"export default () => {}\n(g)", true},
                    ModuleCase{"class S { h = () => {}\n[a]() {} }", true},
                    ModuleCase{"f = () => {} (g)", false},
                    ModuleCase{"f = () => {} [a]", false},
                    ModuleCase{"f = () => {} /* c */ `t`", false},
                    ModuleCase{"class S { h = () => {}\n(a) }", false}));

// Each place the grammar forbids a line break, each rule by which one ends a statement or a class
// field, and each place neither applies, with the break and without it.
class LineBreakRules : public testing::TestWithParam<ModuleCase> {};

TEST_P(LineBreakRules, AcceptOrReject) { EXPECT_EQ(accepted(GetParam().text), GetParam().ok) << GetParam().text; }

// A verdict shows only whether a text is legal, so texts are built to be legal under one reading
// and not the other. In `continue\nl` no label `l` exists, so acceptance proves that `l` was read
// as a statement of its own. After `return\n` the braces of `{ a: 1, b: 2 }` open a block, where
// `a:` is a label and the second colon an error; as an object the same text is fine. `async\nx =>
// await x` fails because the arrow is a plain one, and `await` is reserved in a module. Keep that
// property when adding rows.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBreakRules,
    testing::Values(ModuleCase{"a\n++", false},  // a postfix operator stays on its operand's line
                    ModuleCase{"a /*\n*/ --b", true},
                    ModuleCase{"a\u2028++b", true},
                    ModuleCase{"a ++b", false},
                    ModuleCase{"while (a) { continue\nl }", true},  // no label from the next line
                    ModuleCase{"while (a) { break // c\nl }", true},
                    ModuleCase{"l: { break\r\nl }", false},
                    ModuleCase{"l: { break /*\n*/ l }", false},
                    ModuleCase{"l: { break l }", true},
                    ModuleCase{"function f() { return\n{ a: 1, b: 2 } }", false},  // no operand either
                    ModuleCase{"function f() { return\u2028function () {} }", false},
                    ModuleCase{"function f() { return { a: 1, b: 2 } }", true},
                    ModuleCase{"function* g() { yield\r{ a: 1, b: 2 } }", false},
                    ModuleCase{"function* g() { yield\n* a }", false},
                    ModuleCase{"function* g() { yield /* c */ { a: 1, b: 2 } }", true},
                    ModuleCase{"throw\na", false},
                    ModuleCase{"throw /*\n*/ a", false},
                    ModuleCase{"throw /* c */ a", true},
                    ModuleCase{"await\nx", true},  // no rule for `await`
                    ModuleCase{"a\n=> a", false},  // `=>` on its parameters' line
                    ModuleCase{"(a) /*\n*/ => a", false},
                    ModuleCase{"async (a)\n=> a", false},
                    ModuleCase{"async x\r\n=> x", false},
                    ModuleCase{"async\n(x) => x", false},
                    ModuleCase{"async\nx => await x", false},  // `async;` and a plain arrow
                    ModuleCase{"async\u2029x => x", true},
                    ModuleCase{"async x => await x", true},
                    ModuleCase{"async\nfunction f() { await 1 }", false},  // `async;` and a plain function
                    ModuleCase{"x = async /*\n*/ function () {}", false},
                    ModuleCase{"if (a) async\nfunction f() {}", true},
                    ModuleCase{"export default async\nfunction () {}", false},
                    ModuleCase{"export async\nfunction f() {}", false},
                    ModuleCase{"async function f() { await 1 }", true},
                    ModuleCase{"({ async\nm() {} })", false},  // nothing reads the method
                    ModuleCase{"({ async // c\n*g() {} })", false},
                    ModuleCase{"({ async\r[k]() {} })", false},
                    ModuleCase{"({ async m() {}, async *g() {}, async\n: 1, async\n})", true},
                    ModuleCase{"class A { async\nm() { await 1 } }", false},  // a field, and a plain method
                    ModuleCase{"class A { static async\n*g() { await 1 } }", false},
                    ModuleCase{"class A { async\nm() {} async\n}", true},
                    ModuleCase{"class A { async m() { await 1 } }", true},
                    ModuleCase{"({ get\nx() {}, set\nx(v) {} })", true},  // modifiers go on over a break
                    ModuleCase{"class A { static\nget\nx() {} }", true},
                    ModuleCase{"class A { get\nx }", false},
                    ModuleCase{"class A { x\ny }", true},  // a field ends where the next member cannot go on
                    ModuleCase{"class A { x y }", false},
                    ModuleCase{"class A { x = 1\n*g() {} }", false},
                    ModuleCase{"class A { x\n*g() {} }", true},
                    ModuleCase{"class A { x\n= 1 }", true},
                    ModuleCase{"let\n[a] = b", true},  // `let` declares across a break ...
                    ModuleCase{"if (a) let\n[b] = c", false},  // ... but not as a statement's body
                    ModuleCase{"for (async\nof x) ;", false},  // `async of` heads no for-of loop
                    ModuleCase{"for (async\u2028of x) ;", false},
                    ModuleCase{"for (async /*\n*/ of x) ;", false},
                    ModuleCase{"for (async of x) ;", false},
                    ModuleCase{"for await (async\nof x) ;", true},
                    ModuleCase{"for ((async)\nof x) ;", true},
                    ModuleCase{"for (\\u0061sync\nof x) ;", true},
                    ModuleCase{"for (const async\nof x) ;", true},
                    ModuleCase{"for (async of => {};;) break", true},
                    ModuleCase{"a?.b\n`t`", false},  // an optional chain takes no template
                    ModuleCase{"a\nb", true},
                    ModuleCase{"a b", false},
                    ModuleCase{"for (a\nb;;) break", false},  // no statement ends in a for loop's head
                    ModuleCase{"do ; while (0) x", true}));

// Finds the use of `name` that begins at offset `start`, or gives nullptr. The offset is needed
// because one name may be used in several places and resolve to different symbols. The result
// points into scoping.references, so it lasts only as long as the model it came from, and callers
// assert it before reading through it.
const javascript_syntax::Reference* find_reference(const javascript_syntax::ParsedModule& module,
                                                   const javascript_syntax::ScopingData& scoping, std::string_view name,
                                                   std::uint32_t start) {
  for (const auto& reference : scoping.references) {
    // The name table holds decoded names, so a use spelled with escapes is found by its plain
    // name, while `start` still counts the characters as written.
    if (module.tree().names[reference.name] == name && reference.span.start == start) return &reference;
  }
  return nullptr;
}

TEST(ScopingData, ReferencesResolveToTheirDeclarations) {
  // Two declarations of `a` and two uses: the use at 34 sits in the function and sees only the
  // outer one, the use at 55 sits in the block that declares its own. `c` is declared nowhere.
  std::string text = "let a = 1; function f(b) { return a + b + c } { let a; a }";
  auto module = parse_module(text);
  ASSERT_TRUE(module.errors().empty());
  auto model = build_semantic_model(module);
  ASSERT_TRUE(model.errors.empty());
  const auto& scoping = model.scoping;
  auto outer_a = find_reference(module, scoping, "a", 34);
  auto inner_a = find_reference(module, scoping, "a", 55);
  auto b = find_reference(module, scoping, "b", 38);
  auto c = find_reference(module, scoping, "c", 42);
  ASSERT_TRUE(outer_a && inner_a && b && c);
  // A use without a declaration is no error, as it may name a global; it stays in the list with
  // kNoSymbol. That value is no index, hence the checks on the other two before their symbols are
  // looked up.
  EXPECT_EQ(c->symbol, javascript_syntax::kNoSymbol);
  ASSERT_NE(outer_a->symbol, javascript_syntax::kNoSymbol);
  ASSERT_NE(inner_a->symbol, javascript_syntax::kNoSymbol);
  EXPECT_NE(outer_a->symbol, inner_a->symbol);
  // Offsets 4 to 5 are the `a` of `let a = 1`: a symbol's span covers the declared identifier, not
  // the whole declaration.
  EXPECT_EQ(scoping.symbols[outer_a->symbol].span, (javascript_syntax::Span{4, 5}));
  EXPECT_EQ(module.tree().names[scoping.symbols[b->symbol].name], "b");
  // A declaration's own identifier is no reference.
  EXPECT_EQ(std::count_if(scoping.references.begin(), scoping.references.end(),
                          [&](const auto& reference) { return reference.symbol == outer_a->symbol; }),
            1);
}

TEST(ScopingData, NamesAreDecodedAndArgumentsIsImplicit) {
  // Both uses are written with escapes: the first covers 22 to 36, fourteen characters for the
  // nine letters of `arguments`, and the second 39 to 45, six characters for `b`. The names are
  // compared decoded, the spans as written.
  std::string text = "function f() { return \\u0061rguments } \\u{62}";
  auto module = parse_module(text);
  auto model = build_semantic_model(module);
  ASSERT_TRUE(model.errors.empty());
  auto arguments = find_reference(module, model.scoping, "arguments", 22);
  auto b = find_reference(module, model.scoping, "b", 39);
  ASSERT_TRUE(arguments && b);
  EXPECT_EQ(arguments->span, (javascript_syntax::Span{22, 36}));
  ASSERT_NE(arguments->symbol, javascript_syntax::kNoSymbol);
  // No text declares this symbol, yet the use resolves to one, marked as implicit. Without the
  // mark it could not be told from a parameter of that name, which the next test declares.
  EXPECT_TRUE(model.scoping.symbols[arguments->symbol].implicit_arguments);
  // With no identifier to point at, the implicit symbol starts at 0, which is where `function f`
  // begins.
  EXPECT_EQ(model.scoping.symbols[arguments->symbol].span.start, 0u);
  EXPECT_EQ(b->span, (javascript_syntax::Span{39, 45}));
}

TEST(ScopingData, AnEscapedArgumentsParameterIsWhatArgumentsNames) {
  // The parameter is escaped and the use is not, so they meet only if declarations are decoded as
  // well. The parameter then takes the place of the implicit symbol, and its span, 11 to 25,
  // covers the escaped spelling.
  std::string text = "function f(\\u0061rguments) { return arguments }";
  auto module = parse_module(text);
  auto model = build_semantic_model(module);
  ASSERT_TRUE(module.errors().empty() && model.errors.empty());
  auto arguments = find_reference(module, model.scoping, "arguments", 36);
  ASSERT_TRUE(arguments);
  ASSERT_NE(arguments->symbol, javascript_syntax::kNoSymbol);
  EXPECT_FALSE(model.scoping.symbols[arguments->symbol].implicit_arguments);
  EXPECT_EQ(model.scoping.symbols[arguments->symbol].span, (javascript_syntax::Span{11, 25}));
}

TEST(ScopingData, DestructuringAssignmentsAreReferencesAndDeclarationsAreNot) {
  // The same kind of pattern, once declaring and twice assigning. `let { a }` creates a symbol and
  // no reference, while `b` and `c` are written to and therefore count as uses.
  std::string text = "let { a } = o; ({ b } = o); [c] = o;";
  auto module = parse_module(text);
  auto model = build_semantic_model(module);
  ASSERT_TRUE(model.errors.empty());
  std::vector<std::string> names;
  for (const auto& reference : model.scoping.references) names.emplace_back(module.tree().names[reference.name]);
  // The order matters too: references come in source order, so the target `b` stands before the
  // `o` it is assigned from. The first `o` is the initializer of the `let`.
  EXPECT_EQ(names, (std::vector<std::string>{"o", "b", "o", "c", "o"}));
}

TEST(ParsedModule, AsyncAndOfAcrossLinesHeadNoLoop) {
  // The table above has this text as rejected; here the reason is pinned down. The span 5 to 10
  // marks `async` alone, and a single error shows that the parser does not pile up follow-ups.
  auto module = parse_module("for (async\nof x) ;");
  ASSERT_EQ(module.errors().size(), 1u);
  EXPECT_EQ(module.errors()[0].message, "The left-hand side of a for-of loop may not be 'async'");
  EXPECT_EQ(module.errors()[0].span, (javascript_syntax::Span{5, 10}));
}

TEST(ParsedModule, NulBytesParseAsInStringsAndComments) {
  // The length is given because the constructor for C strings would stop at the first NUL and
  // leave only `'a`. The 17 counts both NUL bytes; change it whenever the text changes, or the
  // literal is cut short or read past its end.
  std::string text("'a\0b' /* \0 */ + x", 17);
  EXPECT_TRUE(accepted(text));
}

// None of these texts has its closers or its last operand, so rejection is due at any depth. What
// is really tested is that the parser comes back at all: one call per level without a bound would
// run off the stack at 100000 levels.
TEST(ParsedModule, HostileNestingIsRefusedWithoutCrashing) {
  for (std::string_view opener : {"(", "[", "{a:", "a?", "x:", "`${", "f(", "!", "new ", "a=", "x=>", "async x=>", "{",
                                  "if(a)", "[...", "({a:[", "class A extends (", "function f(a=", "-", "typeof ",
                                  "await ", "a**", "a||", "l:", "while(1)", "let ["}) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += opener;
    EXPECT_FALSE(accepted(text)) << opener;
  }
}

TEST(ParsedModule, LongFlatTextsAreRead) {
  // Runs that stay flat however long: comments, operators, members, statements.
  std::string comments = "f(a,";
  // 70000 comments between two arguments: a scanner that called itself to skip each one would run
  // out of stack here.
  for (int i = 0; i < 70000; ++i) comments += "/**/";
  EXPECT_TRUE(accepted(comments + "b)"));
  std::string chain = "a";
  // Alternates member access and addition, giving `a.b+c.b+c` and so on. Both group to the left,
  // so the tree grows 100000 levels deep although the text has no nesting; a walk over it that
  // recursed on the left operand would overflow.
  for (int i = 0; i < 100000; ++i) chain += i % 2 == 0 ? ".b" : "+c";
  EXPECT_TRUE(accepted(chain));
  // Rejected in the test above only for want of an operand: with an `a` at the end the same run of
  // `!` is accepted, so prefix operators do not count against the nesting limit.
  std::string bangs(100000, '!');
  EXPECT_TRUE(accepted(bangs + "a"));
  // The count must stay even: 100000 backticks make 50000 empty templates, and an odd one would
  // leave the last unterminated.
  std::string tags(100000, '`');  // each template the tag of the next
  EXPECT_TRUE(accepted(tags));
  std::string deep_enough;
  // Real nesting, but under the limit. 500 levels are accepted here and 1001 refused in
  // NestingPastTheLimitIsASyntaxError, so the limit lies between.
  for (int i = 0; i < 500; ++i) deep_enough += "(";
  deep_enough += "a";
  for (int i = 0; i < 500; ++i) deep_enough += ")";
  EXPECT_TRUE(accepted(deep_enough));
}

// The errors of `text` parsed on a thread with a stack of `size` bytes.
std::vector<javascript_syntax::Diagnostic> errors_on_stack_of(std::size_t size, const std::string& text) {
  // Filled by reference from the other thread and read here without a lock, which relies on
  // run_on_stack_of returning only after the body has finished. The errors are assigned out
  // because the module dies within the lambda.
  std::vector<javascript_syntax::Diagnostic> errors;
  stack_guard_testing::run_on_stack_of(size, [&] { errors = parse_module(text).errors(); });
  return errors;
}

// Puts `depth` copies of `open` before `inner` and as many of `close` after it: nested("(", "1",
// ")", 2) gives `((1))`. A depth of 0 gives `inner` alone.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(ParsedModule, NestingAStackCannotHoldIsRefusedForTheStackNotJudged) {
  // Valid on the main thread; on a small one, no syntax error but a refusal of its own kind. The
  // classes nest as deep as a pattern may; only the stack guard keeps them off the stack's end.
  for (const std::string& text : {"x = " + nested("(", "1", ")", 500), "x = /" + nested("[", "a", "]", 201) + "/v"}) {
    // The control: the text is valid and within the nesting limit, so any error in the loop below
    // comes from the small stack and not from the text.
    EXPECT_TRUE(accepted(text));
    for (std::size_t size : {32 * 1024, 48 * 1024}) {
      auto errors = errors_on_stack_of(size, text);
      // Asserted rather than expected, because errors[0] is read next and an empty list would make
      // that undefined.
      ASSERT_EQ(errors.size(), 1u) << size;
      EXPECT_EQ(errors[0].kind, javascript_syntax::DiagnosticKind::too_deep_for_stack) << size;
      EXPECT_EQ(errors[0].message, "Source nests too deep for this thread's stack");
    }
  }
}

TEST(ParsedModule, NestingPastTheLimitIsASyntaxError) {
  // The counterpart of the test above: 1001 levels break the parser's own limit, whatever stack is
  // left. The kind is therefore `syntax`, and refused_for_stack() has to stay false so that
  // callers can tell a verdict on the text from one on the thread.
  auto module = parse_module("x = " + nested("(", "1", ")", 1001));
  ASSERT_EQ(module.errors().size(), 1u);
  EXPECT_EQ(module.errors()[0].kind, javascript_syntax::DiagnosticKind::syntax);
  EXPECT_FALSE(module.refused_for_stack());
  EXPECT_EQ(module.errors()[0].message, "Source nests too deeply");
}

}  // namespace
