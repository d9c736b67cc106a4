/*
 * Holds the name and fixed text of each token kind in one constant table and answers lookups from
 * it. A kind's numeric value is its row, so going from kind to text is a plain array access, and a
 * compile-time check keeps table and enum in step. For the other direction, from text to keyword,
 * a second table is built at compile time that groups the keyword rows by first letter, so a
 * lookup compares a word with a handful of candidates at most.
 */
#include "python_syntax/token.h"

#include <array>

namespace python_syntax {
namespace {

// One row of the table. The views point at string literals, so the views handed out by the lookups
// below stay valid for the whole run of the program.
struct TokenKindInfo {
  TokenKind kind;
  std::string_view name;
  std::string_view text;  // keywords and operators only
};

// Rows must stand in the order of the enum, because lookups use the kind's value as the index. A
// new kind needs its row at the matching place; the assertion below stops the build otherwise.
constexpr std::array kTokenKinds{
    TokenKindInfo{TokenKind::EndOfFile, "EndOfFile", ""},
    TokenKindInfo{TokenKind::Newline, "Newline", ""},
    TokenKindInfo{TokenKind::NonLogicalNewline, "NonLogicalNewline", ""},
    TokenKindInfo{TokenKind::Comment, "Comment", ""},
    TokenKindInfo{TokenKind::Name, "Name", ""},
    TokenKindInfo{TokenKind::Int, "Int", ""},
    TokenKindInfo{TokenKind::Float, "Float", ""},
    TokenKindInfo{TokenKind::Complex, "Complex", ""},
    TokenKindInfo{TokenKind::String, "String", ""},
    TokenKindInfo{TokenKind::FStringStart, "FStringStart", ""},
    TokenKindInfo{TokenKind::FStringMiddle, "FStringMiddle", ""},
    TokenKindInfo{TokenKind::FStringEnd, "FStringEnd", ""},
    TokenKindInfo{TokenKind::TStringStart, "TStringStart", ""},
    TokenKindInfo{TokenKind::TStringMiddle, "TStringMiddle", ""},
    TokenKindInfo{TokenKind::TStringEnd, "TStringEnd", ""},
    TokenKindInfo{TokenKind::False, "False", "False"},
    TokenKindInfo{TokenKind::None, "None", "None"},
    TokenKindInfo{TokenKind::True, "True", "True"},
    TokenKindInfo{TokenKind::And, "And", "and"},
    TokenKindInfo{TokenKind::As, "As", "as"},
    TokenKindInfo{TokenKind::Assert, "Assert", "assert"},
    TokenKindInfo{TokenKind::Async, "Async", "async"},
    TokenKindInfo{TokenKind::Await, "Await", "await"},
    TokenKindInfo{TokenKind::Break, "Break", "break"},
    TokenKindInfo{TokenKind::Class, "Class", "class"},
    TokenKindInfo{TokenKind::Continue, "Continue", "continue"},
    TokenKindInfo{TokenKind::Def, "Def", "def"},
    TokenKindInfo{TokenKind::Del, "Del", "del"},
    TokenKindInfo{TokenKind::Elif, "Elif", "elif"},
    TokenKindInfo{TokenKind::Else, "Else", "else"},
    TokenKindInfo{TokenKind::Except, "Except", "except"},
    TokenKindInfo{TokenKind::Finally, "Finally", "finally"},
    TokenKindInfo{TokenKind::For, "For", "for"},
    TokenKindInfo{TokenKind::From, "From", "from"},
    TokenKindInfo{TokenKind::Global, "Global", "global"},
    TokenKindInfo{TokenKind::If, "If", "if"},
    TokenKindInfo{TokenKind::Import, "Import", "import"},
    TokenKindInfo{TokenKind::In, "In", "in"},
    TokenKindInfo{TokenKind::Is, "Is", "is"},
    TokenKindInfo{TokenKind::Lambda, "Lambda", "lambda"},
    TokenKindInfo{TokenKind::Nonlocal, "Nonlocal", "nonlocal"},
    TokenKindInfo{TokenKind::Not, "Not", "not"},
    TokenKindInfo{TokenKind::Or, "Or", "or"},
    TokenKindInfo{TokenKind::Pass, "Pass", "pass"},
    TokenKindInfo{TokenKind::Raise, "Raise", "raise"},
    TokenKindInfo{TokenKind::Return, "Return", "return"},
    TokenKindInfo{TokenKind::Try, "Try", "try"},
    TokenKindInfo{TokenKind::While, "While", "while"},
    TokenKindInfo{TokenKind::With, "With", "with"},
    TokenKindInfo{TokenKind::Yield, "Yield", "yield"},
    TokenKindInfo{TokenKind::Lpar, "Lpar", "("},
    TokenKindInfo{TokenKind::Rpar, "Rpar", ")"},
    TokenKindInfo{TokenKind::Lsqb, "Lsqb", "["},
    TokenKindInfo{TokenKind::Rsqb, "Rsqb", "]"},
    TokenKindInfo{TokenKind::Lbrace, "Lbrace", "{"},
    TokenKindInfo{TokenKind::Rbrace, "Rbrace", "}"},
    TokenKindInfo{TokenKind::Colon, "Colon", ":"},
    TokenKindInfo{TokenKind::Comma, "Comma", ","},
    TokenKindInfo{TokenKind::Semi, "Semi", ";"},
    TokenKindInfo{TokenKind::Plus, "Plus", "+"},
    TokenKindInfo{TokenKind::Minus, "Minus", "-"},
    TokenKindInfo{TokenKind::Star, "Star", "*"},
    TokenKindInfo{TokenKind::Slash, "Slash", "/"},
    TokenKindInfo{TokenKind::Vbar, "Vbar", "|"},
    TokenKindInfo{TokenKind::Amper, "Amper", "&"},
    TokenKindInfo{TokenKind::Less, "Less", "<"},
    TokenKindInfo{TokenKind::Greater, "Greater", ">"},
    TokenKindInfo{TokenKind::Equal, "Equal", "="},
    TokenKindInfo{TokenKind::Dot, "Dot", "."},
    TokenKindInfo{TokenKind::Percent, "Percent", "%"},
    TokenKindInfo{TokenKind::EqEqual, "EqEqual", "=="},
    TokenKindInfo{TokenKind::NotEqual, "NotEqual", "!="},
    TokenKindInfo{TokenKind::LessEqual, "LessEqual", "<="},
    TokenKindInfo{TokenKind::GreaterEqual, "GreaterEqual", ">="},
    TokenKindInfo{TokenKind::Tilde, "Tilde", "~"},
    TokenKindInfo{TokenKind::CircumFlex, "CircumFlex", "^"},
    TokenKindInfo{TokenKind::LeftShift, "LeftShift", "<<"},
    TokenKindInfo{TokenKind::RightShift, "RightShift", ">>"},
    TokenKindInfo{TokenKind::DoubleStar, "DoubleStar", "**"},
    TokenKindInfo{TokenKind::PlusEqual, "PlusEqual", "+="},
    TokenKindInfo{TokenKind::MinusEqual, "MinusEqual", "-="},
    TokenKindInfo{TokenKind::StarEqual, "StarEqual", "*="},
    TokenKindInfo{TokenKind::SlashEqual, "SlashEqual", "/="},
    TokenKindInfo{TokenKind::PercentEqual, "PercentEqual", "%="},
    TokenKindInfo{TokenKind::AmperEqual, "AmperEqual", "&="},
    TokenKindInfo{TokenKind::VbarEqual, "VbarEqual", "|="},
    TokenKindInfo{TokenKind::CircumflexEqual, "CircumflexEqual", "^="},
    TokenKindInfo{TokenKind::LeftShiftEqual, "LeftShiftEqual", "<<="},
    TokenKindInfo{TokenKind::RightShiftEqual, "RightShiftEqual", ">>="},
    TokenKindInfo{TokenKind::DoubleStarEqual, "DoubleStarEqual", "**="},
    TokenKindInfo{TokenKind::DoubleSlash, "DoubleSlash", "//"},
    TokenKindInfo{TokenKind::DoubleSlashEqual, "DoubleSlashEqual", "//="},
    TokenKindInfo{TokenKind::At, "At", "@"},
    TokenKindInfo{TokenKind::AtEqual, "AtEqual", "@="},
    TokenKindInfo{TokenKind::Rarrow, "Rarrow", "->"},
    TokenKindInfo{TokenKind::Ellipsis, "Ellipsis", "..."},
    TokenKindInfo{TokenKind::ColonEqual, "ColonEqual", ":="},
    TokenKindInfo{TokenKind::Exclamation, "Exclamation", "!"},
};

// Checks that row i holds the kind with value i, then that the last row is Exclamation, so rows
// missing at the end are noticed too. A kind added after Exclamation needs its own row and must
// take Exclamation's place in the last test.
constexpr bool table_follows_enum() {
  for (std::size_t i = 0; i < kTokenKinds.size(); ++i) {
    if (static_cast<std::size_t>(kTokenKinds[i].kind) != i) return false;
  }
  return kTokenKinds.back().kind == TokenKind::Exclamation;
}
static_assert(table_follows_enum());

// The keywords must stay one unbroken run of the enum from False to Yield: the grouping below
// walks exactly this range and takes the first character of each text, so a keyword placed outside
// it would not be found by keyword_kind.
constexpr std::size_t kFirstKeyword = static_cast<std::size_t>(TokenKind::False);
constexpr std::size_t kLastKeyword = static_cast<std::size_t>(TokenKind::Yield);

// The keywords grouped by their first letter, for a lookup that most names leave at once.
struct KeywordsByLetter {
  std::array<std::uint8_t, 128> first{};  // index into `kinds` of the letter's first keyword
  // How many keywords start with the letter; zero sends a word away without one comparison.
  std::array<std::uint8_t, 128> count{};
  // Sized for the whole keyword range, 35 kinds, so an index into it fits the 8-bit entries of
  // `first`.
  std::array<TokenKind, kLastKeyword - kFirstKeyword + 1> kinds{};
};

// Walks the letters in ascending order and, for each, the keyword rows in table order, so the
// keywords of one letter end up side by side. Upper case sorts first: False, None and True take
// places 0 to 2, and 'a' then starts at 3 with a count of 5 (and, as, assert, async, await).
constexpr KeywordsByLetter group_keywords() {
  KeywordsByLetter table;
  std::size_t next = 0;
  for (std::size_t letter = 0; letter < 128; ++letter) {
    // Set for letters without keywords as well: 'h' gets 20, the same as 'i', but its count stays
    // 0, so the entry is not used.
    table.first[letter] = static_cast<std::uint8_t>(next);
    for (std::size_t i = kFirstKeyword; i <= kLastKeyword; ++i) {
      if (static_cast<std::size_t>(kTokenKinds[i].text[0]) == letter) {
        table.kinds[next++] = kTokenKinds[i].kind;
        ++table.count[letter];
      }
    }
  }
  return table;
}
// Built by the compiler, so a lookup needs no set-up at run time and no locking.
constexpr KeywordsByLetter kKeywordsByLetter = group_keywords();

}  // namespace

// Does no range check: `kind` must be one of the enumerators, or the index runs past the table.
std::string_view token_kind_name(TokenKind kind) { return kTokenKinds[static_cast<std::size_t>(kind)].name; }

std::string_view token_kind_text(TokenKind kind) { return kTokenKinds[static_cast<std::size_t>(kind)].text; }

std::optional<TokenKind> keyword_kind(std::string_view text) {
  // Keywords are 2 ("if") to 8 ("continue") characters long, so other lengths leave at once. The
  // length test comes first so that text[0] is not read from an empty view, and the last test
  // keeps the index within the 128 entries.
  if (text.size() < 2 || text.size() > 8 || static_cast<unsigned char>(text[0]) >= 128) return std::nullopt;
  const auto letter = static_cast<std::size_t>(text[0]);
  for (std::size_t i = 0; i < kKeywordsByLetter.count[letter]; ++i) {
    const TokenKind kind = kKeywordsByLetter.kinds[kKeywordsByLetter.first[letter] + i];
    // The whole text is compared, so "is" matches but "isx" and "Is" do not.
    if (token_kind_text(kind) == text) return kind;
  }
  return std::nullopt;
}

// The tokenizer's emit tests for the same two kinds when it decides whether a line holds code; a
// new kind of trivia has to be added in both places.
bool is_trivia(TokenKind kind) { return kind == TokenKind::Comment || kind == TokenKind::NonLogicalNewline; }

}  // namespace python_syntax
