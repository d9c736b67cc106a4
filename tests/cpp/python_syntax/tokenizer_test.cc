/*
 * Tests the tokenizer and the string literal reader on small texts. The first helpers turn a token
 * list into one comparable string, pull out the comment tokens, or return the error of a text that
 * must fail. Most tokenizer tests compare those results for accepted and rejected input, and a
 * later one walks the raw ranges to check what lies between tokens. The last tests read prefixes
 * and decode literal bodies through the decoded helper.
 */
#include "python_syntax/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "python_syntax/string_literal.h"

namespace python_syntax {
namespace {

// "Kind:text" of every token but EndOfFile, joined by blanks.
std::string describe(std::string_view text) {
  const auto tokens = tokenize(text);
  // An error takes the place of the token list, so an unexpected failure shows its message in the
  // EXPECT_EQ output.
  if (!tokens) return "error: " + tokens.error().description;
  std::string out;
  for (const Token& token : *tokens) {
    if (token.kind == TokenKind::EndOfFile) break;
    if (!out.empty()) out += ' ';
    out += token_kind_name(token.kind);
    out += ':';
    // The text is cut from the source by the token's byte range, so a wrong range fails the test
    // as well as a wrong kind. In "x**2" the range 1..3 yields "**".
    out += text.substr(token.range.start, token.range.end - token.range.start);
  }
  return out;
}

// After a text that tokenized by mistake, the EXPECT has recorded the failure and an empty
// SyntaxError is returned, because error() must not be read from a result that holds a value.
SyntaxError token_error_of(std::string_view text) {
  const auto tokens = tokenize(text);
  EXPECT_FALSE(tokens.has_value()) << text;
  return tokens ? SyntaxError{} : tokens.error();
}

// The text of every comment token; none when the text does not tokenize.
std::vector<std::string> comment_texts(std::string_view text) {
  std::vector<std::string> texts;
  const auto tokens = tokenize(text);
  if (!tokens) return texts;
  for (const Token& token : *tokens) {
    if (token.kind == TokenKind::Comment) {
      // emplace_back builds the std::string in place; the conversion from string_view is explicit,
      // so push_back would not accept it.
      texts.emplace_back(text.substr(token.range.start, token.range.end - token.range.start));
    }
  }
  return texts;
}

TEST(Tokenizer, Comments) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(comment_texts("a # one\nb # two"), (Texts{"# one", "# two"}));
  // A comment ends before its line break, whether that is \r\n or a lone \r, and may be just the
  // "#".
  EXPECT_EQ(comment_texts("a # one\r\nb #\rc"), (Texts{"# one", "#"}));
  EXPECT_EQ(comment_texts("'#' \"#\" # real"), (Texts{"# real"}));
  // The escaped quote does not close the string, so the first "#" still belongs to it.
  EXPECT_EQ(comment_texts(R"('\'#' # real)"), (Texts{"# real"}));
  EXPECT_EQ(comment_texts("'''a '' # in''' # out"), (Texts{"# out"}));
  EXPECT_EQ(comment_texts("\"\"\"a\"\"#\"\"\" #x"), (Texts{"#x"}));
  // Two quotes followed by something other than a third are a complete empty string, not the start
  // of a triple-quoted one.
  EXPECT_EQ(comment_texts("'' # after empty"), (Texts{"# after empty"}));
  EXPECT_EQ(comment_texts("'unclosed # inside"), Texts{});
  EXPECT_EQ(comment_texts("'ends in backslash\\"), Texts{});
  EXPECT_EQ(comment_texts("#"), (Texts{"#"}));
  // Quotes nested in a replacement field do not end the f-string, and a field of a
  // triple-quoted f-string may hold a comment.
  EXPECT_EQ(comment_texts("f'{'#'}' + x"), Texts{});
  EXPECT_EQ(comment_texts("t\"{d[\"#\"]}\" # real"), (Texts{"# real"}));
  EXPECT_EQ(comment_texts("f'''{x # inside\n}'''"), (Texts{"# inside"}));
  EXPECT_EQ(comment_texts(""), Texts{});
}

TEST(Tokenizer, NamesKeywordsAndOperators) {
  EXPECT_EQ(describe("lambda x: x**2 if not y else z"),
            "Lambda:lambda Name:x Colon:: Name:x DoubleStar:** Int:2 If:if Not:not Name:y Else:else Name:z");
  // The longest operator wins at each position: "//=" is one token rather than "//" and "=", and
  // ":=!=" splits into ColonEqual and NotEqual.
  EXPECT_EQ(describe("a//=b->c...:=!=<<="),
            "Name:a DoubleSlashEqual://= Name:b Rarrow:-> Name:c Ellipsis:... ColonEqual::= NotEqual:!= LeftShiftEqual:<<=");
  // These words are keywords only in certain statements, so they come out as plain names.
  EXPECT_EQ(describe("match case type _"), "Name:match Name:case Name:type Name:_");
  // The full-width x keeps its source bytes in the token; the tokenizer does not show a normalised
  // spelling.
  EXPECT_EQ(describe("\xC3\xA9t\xC3\xA9 + \xEF\xBD\x98"), "Name:\xC3\xA9t\xC3\xA9 Plus:+ Name:\xEF\xBD\x98");
}

TEST(Tokenizer, NumbersInEveryForm) {
  // Leading zeros pass when the whole integer is zero, as in 00 and 0_0; compare 007 in
  // MalformedNumbers.
  EXPECT_EQ(describe("0 00 0_0 1_000 0x_fF 0o17 0b1_0"), "Int:0 Int:00 Int:0_0 Int:1_000 Int:0x_fF Int:0o17 Int:0b1_0");
  // A fraction or an exponent makes leading zeros legal, so 00.5 and 01e1 are floats. The same
  // holds for 01j below.
  EXPECT_EQ(describe("1. .5 1.5e-3 1E5 00.5 01e1 1_0.0_1"),
            "Float:1. Float:.5 Float:1.5e-3 Float:1E5 Float:00.5 Float:01e1 Float:1_0.0_1");
  EXPECT_EQ(describe("1j 1.5J 01j 1e5j"), "Complex:1j Complex:1.5J Complex:01j Complex:1e5j");
  // A keyword may touch a number; 0x1for is 0x1f or.
  EXPECT_EQ(describe("1if 1else 0"), "Int:1 If:if Int:1 Else:else Int:0");
  // f is a hexadecimal digit and is taken into the number, which leaves "or" as the keyword.
  EXPECT_EQ(describe("0x1for"), "Int:0x1f Or:or");
  EXPECT_EQ(describe("1 .real"), "Int:1 Dot:. Name:real");
}

TEST(Tokenizer, MalformedNumbers) {
  EXPECT_EQ(token_error_of("007").description,
            "leading zeros in decimal integer literals are not permitted; use an 0o prefix for octal integers");
  EXPECT_EQ(token_error_of("1_").description, "invalid decimal literal");
  EXPECT_EQ(token_error_of("1__0").description, "invalid decimal literal");
  EXPECT_EQ(token_error_of("1e").description, "invalid decimal literal");
  EXPECT_EQ(token_error_of("1e+").description, "invalid decimal literal");
  // "1." is already a whole float, and the name that follows directly makes it invalid. With a
  // blank before the dot, as in "1 .real", it is an attribute access.
  EXPECT_EQ(token_error_of("1.__class__").description, "invalid decimal literal");
  EXPECT_EQ(token_error_of("0b2").description, "invalid digit '2' in binary literal");
  // The message names the first digit that does not fit the base: 1 is accepted, 9 is not.
  EXPECT_EQ(token_error_of("0o19").description, "invalid digit '9' in octal literal");
  EXPECT_EQ(token_error_of("0x").description, "invalid hexadecimal literal");
  EXPECT_EQ(token_error_of("1jx").description, "invalid imaginary literal");
}

TEST(Tokenizer, StringsWithEveryPrefix) {
  // Prefix letters count in either case and order. In r'\'' the backslash stays in the value but
  // still keeps the quote from ending the string, and six double quotes are an empty triple-quoted
  // string.
  EXPECT_EQ(describe("'a' \"b\" r'\\'' Rb\"x\" bR'y' u'z' '''t\n''' \"\"\"\"\"\""),
            "String:'a' String:\"b\" String:r'\\'' String:Rb\"x\" String:bR'y' String:u'z' String:'''t\n''' "
            "String:\"\"\"\"\"\"");
  // ur and bu are no prefixes: a name, then a string.
  EXPECT_EQ(describe("ur'x'"), "Name:ur String:'x'");
  EXPECT_EQ(describe("'a\\\nb'"), "String:'a\\\nb'");
  EXPECT_EQ(token_error_of("'abc").description, "unterminated string literal (detected at line 1)");
  EXPECT_EQ(token_error_of("'a\nb'").description, "unterminated string literal (detected at line 1)");
  EXPECT_EQ(token_error_of("x\n'''abc").description, "unterminated triple-quoted string literal (detected at line 2)");
}

TEST(Tokenizer, FStringsFollowTheNewRules) {
  // Literal text and format specifiers both arrive as FStringMiddle, while a conversion is split
  // into Exclamation and Name. The nested {w} interrupts the specifier with tokens of its own.
  EXPECT_EQ(describe("f'a{x!r:>{w}}b'"),
            "FStringStart:f' FStringMiddle:a Lbrace:{ Name:x Exclamation:! Name:r Colon:: FStringMiddle:> Lbrace:{ "
            "Name:w Rbrace:} Rbrace:} FStringMiddle:b FStringEnd:'");
  // The same quote inside a field, doubled braces, a dict in a field and a format specifier that
  // looks like a walrus.
  EXPECT_EQ(describe("f\"{d[\"k\"]}{{}}{ {1: 2} }{x:=3}\""),
            "FStringStart:f\" Lbrace:{ Name:d Lsqb:[ String:\"k\" Rsqb:] Rbrace:} FStringMiddle:{{}} Lbrace:{ "
            "Lbrace:{ Int:1 Colon:: Int:2 Rbrace:} Rbrace:} Lbrace:{ Name:x Colon:: FStringMiddle:=3 Rbrace:} "
            "FStringEnd:\"");
  // Fields may span lines and hold comments; a parenthesised lambda keeps its colon.
  EXPECT_EQ(describe("f'{x # c\n}'"),
            "FStringStart:f' Lbrace:{ Name:x Comment:# c NonLogicalNewline:\n Rbrace:} FStringEnd:'");
  // Inside the parentheses the colon belongs to the lambda; directly in the field it would start
  // the format specifier.
  EXPECT_EQ(describe("t'{(lambda: 1)}'"),
            "TStringStart:t' Lbrace:{ Lpar:( Lambda:lambda Colon:: Int:1 Rpar:) Rbrace:} TStringEnd:'");
  // The braces of \N{...} are part of the escape and open no field. In the raw string of the next
  // check the backslash is ordinary text, so its brace does open one.
  EXPECT_EQ(describe("f'\\N{DIGIT ONE}{x}'"),
            "FStringStart:f' FStringMiddle:\\N{DIGIT ONE} Lbrace:{ Name:x Rbrace:} FStringEnd:'");
  EXPECT_EQ(describe("rf'\\{x}'"), "FStringStart:rf' FStringMiddle:\\ Lbrace:{ Name:x Rbrace:} FStringEnd:'");
  EXPECT_EQ(describe("f'{x=}'"), "FStringStart:f' Lbrace:{ Name:x Equal:= Rbrace:} FStringEnd:'");
  // A format spec may hold a field whose spec holds one more.
  EXPECT_EQ(describe("f'{x:{y:>{z}}}'"),
            "FStringStart:f' Lbrace:{ Name:x Colon:: Lbrace:{ Name:y Colon:: FStringMiddle:> Lbrace:{ Name:z Rbrace:} "
            "Rbrace:} Rbrace:} FStringEnd:'");
}

TEST(Tokenizer, MalformedFStrings) {
  EXPECT_EQ(token_error_of("f'a}'").description, "f-string: single '}' is not allowed");
  EXPECT_EQ(token_error_of("f'{x'").description, "f-string: expecting '}'");
  EXPECT_EQ(token_error_of("f'{x:abc'").description, "f-string: expecting '}'");
  EXPECT_EQ(token_error_of("f'{x)}'").description, "f-string: unmatched ')'");
  // Three levels of fields are accepted, as FStringsFollowTheNewRules shows with {x:{y:>{z}}}; the
  // fourth is refused. The t-string below gets the same message, "f-string:" included.
  EXPECT_EQ(token_error_of("f'{x:{y:{z:{w}}}}'").description, "f-string: expressions nested too deeply");
  EXPECT_EQ(token_error_of("t'{x:{y:{z:{w}}}}'").description, "f-string: expressions nested too deeply");
  EXPECT_EQ(token_error_of("f'abc").description, "unterminated f-string literal (detected at line 1)");
  EXPECT_EQ(token_error_of("f'{x:\n}'").description,
            "f-string: newlines are not allowed in format specifiers for single quoted f-strings");
}

TEST(Tokenizer, LineBreaksAndIndentation) {
  // Newline closes a logical line. Breaks inside brackets, on blank lines and after a line holding
  // only a comment are NonLogicalNewline.
  EXPECT_EQ(describe("(a,\r\n b) # c\r\n\n"),
            "Lpar:( Name:a Comma:, NonLogicalNewline:\r\n Name:b Rpar:) Comment:# c Newline:\r\n NonLogicalNewline:\n");
  EXPECT_EQ(describe("# c\n\nx"), "Comment:# c NonLogicalNewline:\n NonLogicalNewline:\n Name:x");
  // A backslash continuation produces no token at all, so it is visible only as a gap between
  // ranges.
  EXPECT_EQ(describe("1 + \\\n 2"), "Int:1 Plus:+ Int:2");
  // A form feed at the start of the line does not count as indentation, unlike the blank in the
  // next check.
  EXPECT_EQ(describe("\f1"), "Int:1");
  EXPECT_EQ(token_error_of(" 1").description, "unexpected indent");
  EXPECT_EQ(token_error_of("# c\n  x").description, "unexpected indent");
  EXPECT_EQ(token_error_of("x \\ y").description, "unexpected character after line continuation character");
}

TEST(Tokenizer, BracketsAndCharacters) {
  EXPECT_EQ(token_error_of("(]").description, "closing parenthesis ']' does not match opening parenthesis '('");
  EXPECT_EQ(token_error_of("a)").description, "unmatched ')'");
  // The square bracket is closed, so the error points at the parenthesis still open, at byte 1.
  const SyntaxError never_closed = token_error_of("f(a, [b]");
  EXPECT_EQ(never_closed.description, "'(' was never closed");
  EXPECT_EQ(never_closed.range, (ByteRange{1, 2}));
  // 200 open brackets are the limit: 201 fail here and exactly 200 pass below.
  EXPECT_EQ(token_error_of(std::string(201, '(') + std::string(201, ')')).description, "too many nested parentheses");
  EXPECT_TRUE(tokenize(std::string(200, '[') + std::string(200, ']')).has_value());
  const SyntaxError euro = token_error_of("a \xE2\x82\xAC b");
  EXPECT_EQ(euro.description, "invalid character '\xE2\x82\xAC' (U+20AC)");
  // Ranges count bytes, not characters: the euro sign takes three bytes in UTF-8, hence 2..5.
  EXPECT_EQ(euro.range, (ByteRange{2, 5}));
  EXPECT_EQ(token_error_of("a\xC2\xA0").description, "invalid non-printable character U+00A0");
  EXPECT_EQ(token_error_of("$").description, "invalid character '$' (U+0024)");
  // The explicit length of 3 keeps the null byte and the b; built from the bare literal, the
  // string would stop after "a".
  EXPECT_EQ(token_error_of(std::string("a\0b", 3)).description, "source code cannot contain null bytes");
  EXPECT_EQ(token_error_of("'\xC3'").description, "source is not valid UTF-8");
}

TEST(Tokenizer, TokensCoverTheTextInOrder) {
  // Between tokens there are only blanks and line continuations, so a formatter can rebuild
  // the text from the tokens.
  for (const std::string text : {"f(a, *b)[1:2] # c\r\n", "(\n  x \\\n + y  # note\n)", "f'{x!r:>{w}}' t\"{y=}\"",
                                 "lambda a=1, /, *b, **c: [x async for x in y if x]", "'''a\nb''' rb'\\x' 1_0.5e3j",
                                 "1 + \\\r\n2"}) {
    const auto tokens = tokenize(text);
    ASSERT_TRUE(tokens.has_value()) << text;
    std::uint32_t previous_end = 0;
    for (const Token& token : *tokens) {
      // ASSERT stops the test at overlapping or unordered tokens, since the gap checks below rely
      // on previous_end lying at or before the start.
      ASSERT_LE(previous_end, token.range.start) << text;
      for (std::uint32_t i = previous_end; i < token.range.start; ++i) {
        const char c = text[i];
        const bool continuation = c == '\\' || c == '\n' || c == '\r';
        EXPECT_TRUE(c == ' ' || c == '\t' || c == '\f' || continuation) << text << " at " << i;
        // A line break may lie between tokens only as part of a continuation, so a backslash must
        // come before it in the same gap. In "1 + \\\r\n2" the gap after "+" starts at byte 3, and
        // for the \n at byte 6 the searched part holds the backslash from byte 4.
        if (c == '\n' || c == '\r') {
          EXPECT_NE(text.substr(previous_end, i - previous_end).find('\\'), std::string::npos) << text;
        }
      }
      previous_end = token.range.end;
    }
    EXPECT_EQ(tokens->back().kind, TokenKind::EndOfFile);
    // The closing token sits at the end of the text, which also brings trailing bytes into the gap
    // check above.
    EXPECT_EQ(tokens->back().range.start, text.size());
  }
}

TEST(StringLiteral, PrefixesAndShapes) {
  EXPECT_TRUE(read_string_prefix("Rb").has_value());
  EXPECT_TRUE(read_string_prefix("tR").has_value());
  EXPECT_FALSE(read_string_prefix("ur").has_value());
  EXPECT_FALSE(read_string_prefix("bf").has_value());
  EXPECT_FALSE(read_string_prefix("rr").has_value());
  // The opening quotes are judged after the prefix, so prefix_length is 2 and the third quote
  // makes the shape triple. The bare '' below has only two quotes and is not.
  const StringShape shape = read_string_shape("Rb'''x'''");
  EXPECT_TRUE(shape.prefix.raw && shape.prefix.bytes);
  EXPECT_EQ(shape.prefix_length, 2u);
  EXPECT_EQ(shape.quote, '\'');
  EXPECT_TRUE(shape.triple);
  EXPECT_FALSE(read_string_shape("''").triple);
}

// Decodes with a base offset of 0. On an error the text decoded so far is dropped and only the
// description is returned.
std::string decoded(std::string_view body, StringPrefix prefix = {}, bool braces = false) {
  std::string out;
  if (auto error = decode_literal_text(out, body, 0, prefix, braces)) return "error: " + error->description;
  return out;
}

TEST(StringLiteral, EscapesDecode) {
  // \x41 and \101 are both "A", as octal 101 is 65. The expected text is split before the "1"
  // because C++ would otherwise read it as another digit of the \xA2 escape.
  EXPECT_EQ(decoded("a\\n\\t\\\\\\'\\x41\\101\\u00e9\\U0001F600\\N{bullet}\\N{DIGIT ONE}"),
            "a\n\t\\'AA\xC3\xA9\xF0\x9F\x98\x80\xE2\x80\xA2" "1");
  EXPECT_EQ(decoded("\\d\\{"), "\\d\\{");  // unknown escapes keep their backslash
  // A backslash before a line break removes both, while \r\n and a lone \r turn into \n.
  EXPECT_EQ(decoded("a\\\nb\r\nc\rd"), "ab\nc\nd");
  // A lone surrogate is kept, written in the three-byte form that UTF-8 would use for U+D800.
  EXPECT_EQ(decoded("\\ud800"), "\xED\xA0\x80");
  // Octal 777 is 511, or U+01FF, which takes two bytes in UTF-8.
  EXPECT_EQ(decoded("\\777"), "\xC7\xBF");
  EXPECT_EQ(decoded("\\x4"), "error: truncated \\xXX escape");
  EXPECT_EQ(decoded("\\U00110000"), "error: illegal Unicode character");
  EXPECT_EQ(decoded("\\N{no such name}"), "error: unknown Unicode character name");
  EXPECT_EQ(decoded("\\N{LF}\\N{line feed}\\N{NBSP}\\N{ZWJ}"), "\n\n\xC2\xA0\xE2\x80\x8D");  // aliases
  EXPECT_EQ(decoded("\\N{<control-0000>}"), "error: unknown Unicode character name");
  EXPECT_EQ(decoded("\\N"), "error: malformed \\N character escape");
  // With braces set, doubled braces collapse to single ones, as in the literal text of an
  // f-string.
  EXPECT_EQ(decoded("{{x}}", {}, true), "{x}");
}

TEST(StringLiteral, RawAndBytes) {
  StringPrefix raw;
  raw.raw = true;
  EXPECT_EQ(decoded("\\n\\'", raw), "\\n\\'");
  StringPrefix bytes;
  bytes.bytes = true;
  EXPECT_EQ(decoded("\\xff\\777\\u00e9\\N{x}", bytes), "\xFF\xFF\\u00e9\\N{x}");
  EXPECT_EQ(decoded("\xC3\xA9", bytes), "error: bytes can only contain ASCII literal characters");
  std::string out;
  const auto error = decode_literal_text(out, "ab\\x1", 10, {}, false);
  ASSERT_TRUE(error.has_value());
  // The range is the base offset plus the position in the body: the escape starts at byte 2 and is
  // three bytes long, so 10 + 2 = 12 and 12 + 3 = 15.
  EXPECT_EQ(error->range, (ByteRange{12, 15}));
}

}  // namespace
}  // namespace python_syntax
