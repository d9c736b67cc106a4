#pragma once
#include <cstdint>

#include "python_syntax/tree.h"

namespace python_syntax {

// Where an expression stands decides which of its forms need parentheses. Ascending: a node
// prints bare when its own precedence is at least that of its place.
enum class Precedence : std::uint8_t {
  Named,    // an item of a display or an argument: a walrus goes bare, a tuple does not
  Tuple,    // the whole expression, a yield value, a replacement field: a tuple goes bare
  Test,     // lambda, conditional
  Or,
  And,
  Not,
  Compare,
  BitOr,
  BitXor,
  BitAnd,
  Shift,
  Arith,
  Term,
  Factor,   // unary + - ~
  Power,
  Await,
  Atom,
};

inline Precedence next(Precedence precedence) {
  return static_cast<Precedence>(static_cast<int>(precedence) + 1);
}

inline Precedence binary_precedence(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::BitOr: return Precedence::BitOr;
    case BinaryOperator::BitXor: return Precedence::BitXor;
    case BinaryOperator::BitAnd: return Precedence::BitAnd;
    case BinaryOperator::LShift:
    case BinaryOperator::RShift: return Precedence::Shift;
    case BinaryOperator::Add:
    case BinaryOperator::Sub: return Precedence::Arith;
    case BinaryOperator::Pow: return Precedence::Power;
    default: return Precedence::Term;
  }
}

// The node's own precedence as `print_expression` writes it.
inline Precedence precedence(const Node& node) {
  switch (node.kind()) {
    case NodeKind::NamedExpression: return Precedence::Named;
    case NodeKind::Lambda:
    case NodeKind::Conditional: return Precedence::Test;
    case NodeKind::BooleanOperation:
      return std::get<BooleanOperation>(node.data).op == BooleanOperator::Or ? Precedence::Or : Precedence::And;
    case NodeKind::UnaryOperation:
      return std::get<UnaryOperation>(node.data).op == UnaryOperator::Not ? Precedence::Not : Precedence::Factor;
    case NodeKind::Comparison: return Precedence::Compare;
    case NodeKind::BinaryOperation: return binary_precedence(std::get<BinaryOperation>(node.data).op);
    case NodeKind::Await: return Precedence::Await;
    default: return Precedence::Atom;
  }
}

}  // namespace python_syntax
