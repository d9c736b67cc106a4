// Token, Comment, Text and Expr: the leaf records of the syntax tree.
#include <functional>
#include <iterator>
#include <span>

#include "bindings/immutable_copy.h"
#include "bindings/template_parser/record_class.h"

namespace bindings {
namespace {

using template_tree::Comment;
using template_tree::Expr;
using template_tree::Text;
using template_tree::Token;

// read_token uses positions in this table: 0 content, 1 start_index, 2 end_index, 3 line_col. A
// change of order must be made in both places.
constexpr Parameter kTokenParameters[] = {{"content"}, {"start_index"}, {"end_index"}, {"line_col"}};
constexpr Signature kTokenSignature{"Token.__new__", kTokenParameters};

// The only repr that shows its own fields directly, the content unescaped.
std::string token_repr(const Token& token) {
  const template_tree::LineCol at = token.line_col();
  return fmt::format("Token(content='{}', start_index={}, end_index={}, line_col=({}, {}))", token.content,
                     token.start_index(), token.end_index(), at.line, at.column);
}

// A token keeps its numbers behind accessors, so its class reads and builds them itself; the
// arguments are still converted in declared order and the first failure stops.
PyResult<Token> read_token(std::span<PyObject* const> bound) {
  // The span is indexed without a bounds check, so the caller must bind four arguments first. Each
  // conversion error carries the name of its parameter.
  auto content = argument("content", FromPython<template_tree::TokenText>::read(bound[0]));
  if (!content) return std::unexpected(std::move(content.error()));
  auto start = argument("start_index", FromPython<std::uint64_t>::read(bound[1]));
  if (!start) return std::unexpected(std::move(start.error()));
  auto end = argument("end_index", FromPython<std::uint64_t>::read(bound[2]));
  if (!end) return std::unexpected(std::move(end.error()));
  auto line_col = argument("line_col", FromPython<template_tree::LineCol>::read(bound[3]));
  if (!line_col) return std::unexpected(std::move(line_col.error()));
  return Token(std::move(*content), *start, *end, *line_col);
}

// Does the work that new_record does for the other classes in this file. The captureless lambda
// binds the arguments, lets read_token convert them and wraps the finished Token in an object of
// the requested type.
PyObject* new_token(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return guarded_call([&] {
    return call_with_vector(
        args, kwargs,
        [](PyTypeObject* called, PyObject* const* vector, Py_ssize_t nargs, PyObject* kwnames) -> PyResult<PyRef> {
          // Taking the count from the table keeps it right when a parameter is added; read_token
          // still needs a matching read.
          auto bound = bind<std::size(kTokenParameters)>(kTokenSignature, vector, nargs, kwnames);
          if (!bound) return std::unexpected(std::move(bound.error()));
          auto token = read_token(bound->objects());
          if (!token) return std::unexpected(std::move(token.error()));
          return new_record_object(called, std::move(*token));
        },
        type);
  });
}

// Getter of one of the token's parts; the content becomes a new str only now.
template <auto Part>
PyObject* get_token_part(PyObject* self, void*) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    // Goes through token_cell, declared in a header, because the cell variable itself is defined
    // further down in this file.
    auto borrowed = borrow_shared<Token>(self, token_cell());
    if (!borrowed) return std::unexpected(std::move(borrowed.error()));
    // Part is a pointer to a member function, which std::invoke calls on the borrowed token. The
    // result is converted before `borrowed` goes out of scope, so content that refers into the
    // token is still valid when it is read.
    return to_python(std::invoke(Part, **borrowed));
  });
}

PyGetSetDef token_getters[] = {
    {"content", get_token_part<&Token::content>, nullptr, "String content of the token", nullptr},
    {"start_index", get_token_part<&Token::start_index>, nullptr, "Start index in the original input string",
     nullptr},
    {"end_index", get_token_part<&Token::end_index>, nullptr, "End index in the original input string", nullptr},
    {"line_col", get_token_part<&Token::line_col>, nullptr, "Line and column number", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Comparison goes through compare_records, and there is no Py_tp_hash slot. CPython then makes
// instances unhashable, so tokens cannot go into a set or serve as dict keys; the same holds for
// Comment, Text and Expr below.
PyType_Slot token_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_token)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<Token>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<Token, token_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<Token>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, token_getters},
    {0, nullptr},
};

// The static is built on the first call and then lives until the program ends, so the references
// returned stay valid. The other definition functions work the same way.
const ClassDefinition& token_definition() {
  static const ClassDefinition definition{
      "builtins.Token",
      "Token(content, start_index, end_index, line_col)\n--\n\n"
      "Represents a section in the template string.\n\n"
      "The section may represent anything from variable references, Python expressions,\n"
      "entire components or tags, plain text, or even comments.",
      record_object_size<Token>, 0, token_slots};
  return definition;
}

constexpr Parameter kCommentParameters[] = {{"token"}, {"value"}};
constexpr Signature kCommentSignature{"Comment.__new__", kCommentParameters};

std::string comment_repr(const Comment& comment) { return record_repr("Comment", comment); }

// The two tokens cover nested spans: for `{# note #}` the first includes the delimiters and the
// second leaves them out. Use `token` to locate or replace the whole comment and `value` to read
// its text.
PyGetSetDef comment_getters[] = {
    {"token", get_field<&Comment::token>, nullptr,
     "Token containing the entire comment span including `{# #}` or `<!-- ... -->` delimiters", nullptr},
    {"value", get_field<&Comment::value>, nullptr, "Token for the comment text (without the delimiters)", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// new_record takes the fields in the order of kCommentParameters. Both are documented as tokens,
// so swapping the pointers could go unnoticed by type checks and would exchange the whole span
// with the inner text.
PyType_Slot comment_slots[] = {
    {Py_tp_new,
     reinterpret_cast<void*>(&new_record<Comment, kCommentSignature, &Comment::token, &Comment::value>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<Comment>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<Comment, comment_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<Comment>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, comment_getters},
    {0, nullptr},
};

const ClassDefinition& comment_definition() {
  static const ClassDefinition definition{
      "builtins.Comment",
      "Comment(token, value)\n--\n\n"
      "Represents a template comment like `{# ... #}` or `<!-- ... -->`\n\n"
      "- `{# ... #}` comments are NOT included in the output.\n"
      "- `<!-- ... -->` comments ARE included in the output, and treated as text.",
      record_object_size<Comment>, 0, comment_slots};
  return definition;
}

constexpr Parameter kTextParameters[] = {{"token"}};
constexpr Signature kTextSignature{"Text.__new__", kTextParameters};

std::string text_repr(const Text& text) { return record_repr("Text", text); }

PyGetSetDef text_getters[] = {
    {"token", get_field<&Text::token>, nullptr, "Token containing the text content and position information",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// With a single field, `Text(token)` is a thin wrapper: position and content are read through
// `text.token`.
PyType_Slot text_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_record<Text, kTextSignature, &Text::token>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<Text>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<Text, text_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<Text>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, text_getters},
    {0, nullptr},
};

const ClassDefinition& text_definition() {
  static const ClassDefinition definition{"builtins.Text",
                                          "Text(token)\n--\n\nRepresents plain text in a template",
                                          record_object_size<Text>, 0, text_slots};
  return definition;
}

// No entry carries the false flag that TagRules uses for optional parameters, and the docstring
// shows no defaults, so a call has to supply the four arguments.
constexpr Parameter kExprParameters[] = {{"token"}, {"value"}, {"used_variables"}, {"comments"}};
constexpr Signature kExprSignature{"Expr.__new__", kExprParameters};

std::string expr_repr(const Expr& expr) { return record_repr("Expr", expr); }

// `used_variables` and `comments` belong to this one expression, while the fields of the same
// names on Template cover the whole template.
PyGetSetDef expr_getters[] = {
    {"token", get_field<&Expr::token>, nullptr,
     "Token containing the entire expression span including `{{ }}` delimiters", nullptr},
    {"value", get_field<&Expr::value>, nullptr, "A single value inside the expression with optional filters",
     nullptr},
    {"used_variables", get_field<&Expr::used_variables>, nullptr, "Variables that are used from the outside context",
     nullptr},
    {"comments", get_field<&Expr::comments>, nullptr, "Comments found in the original source", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The four member pointers pair up with kExprParameters by position. Adding a field means
// extending the parameter table, this list, the getters and the docstring signature together.
PyType_Slot expr_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_record<Expr, kExprSignature, &Expr::token, &Expr::value,
                                                    &Expr::used_variables, &Expr::comments>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<Expr>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<Expr, expr_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<Expr>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, expr_getters},
    {0, nullptr},
};

const ClassDefinition& expr_definition() {
  static const ClassDefinition definition{"builtins.Expr",
                                          "Expr(token, value, used_variables, comments)\n--\n\n"
                                          "Represents a template expression `{{ ... }}`",
                                          record_object_size<Expr>, 0, expr_slots};
  return definition;
}

// Each cell receives the address of its definition function, so no definition is built while these
// globals are being initialised.
TypeCell token_type{&token_definition};
TypeCell comment_type{&comment_definition};
TypeCell text_type{&text_definition};
TypeCell expr_type{&expr_definition};

}  // namespace

// These accessors return references to the cells, not copies, so getters, converters and module
// registration work with the same Python type. A second cell for the same record would mean a
// second, unrelated class, and type checks between the two would fail.
TypeCell& token_cell() { return token_type; }
TypeCell& comment_cell() { return comment_type; }
TypeCell& text_cell() { return text_type; }
TypeCell& expr_cell() { return expr_type; }

}  // namespace bindings
