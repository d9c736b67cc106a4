"""safe_eval against CPython's ast.parse + a pure-Python ast.NodeTransformer doing the same
sandbox rewrite + ast.unparse.

The corpus is a set of realistic template expressions: attribute chains, method calls, filters
written as calls, subscripts and slices, conditionals, comprehensions, lambdas, f-strings with
format specs, walruses. Both sides must print the same expression for every source (string
literals of the source keep their quotes in ours, where ast.unparse requotes them). Goal: ours
at least 40 times faster.

Then the growth of long lists: lambda parameters, keyword arguments and keywords after `**a`,
at 10,000 and 80,000 items, each call on a new str decoded from the text's bytes, the sizes
taking turns; 8x the items must take at most 10x the CPU time (best of 7).
"""

import ast
import time

from _report import at_least, at_most, faster, figure, run, runs
from _timing import best_seconds_in_turns
from nelvo_core._native import safe_eval as safe_eval_module

safe_eval = safe_eval_module.safe_eval

EXPRESSIONS = [
    "user.name",
    "user.first_name + ' ' + user.last_name",
    "page.title | default",
    "not user.is_authenticated",
    "items",
    "len(cart.items) > 0",
    "request.args.get('page', 1)",
    "url_for('static', filename='css/site.css')",
    "product.price * quantity",
    "f'{product.price:.2f} {currency}'",
    "f'Hello, {user.name}!'",
    "f'{count} item{\"s\" if count != 1 else \"\"}'",
    "'active' if item.id == selected_id else ''",
    "[tag.name for tag in post.tags if tag.visible]",
    "', '.join(author.name for author in book.authors)",
    "sorted(products, key=lambda p: p.price)[:5]",
    "posts[0].comments[-1].body",
    "data['results'][index]['value']",
    "rows[offset:offset + limit]",
    "{'id': item.id, 'label': item.label.upper()}",
    "(total := sum(line.amount for line in invoice.lines)) > budget",
    "user.roles and 'admin' in user.roles",
    "format_date(event.starts_at, 'short', locale=user.locale)",
    "_('Welcome back, {name}').format(name=user.display_name)",
    "min(max(value, lower), upper)",
    "{k: v for k, v in settings.items() if not k.startswith('_')}",
    "request.path.startswith('/admin') and user.is_staff",
    "f'{index + 1}/{len(slides)}'",
    "item.price if item.on_sale else item.list_price",
    "[row[column] for column in columns]",
    "str(order.id).zfill(8)",
    "config.get('theme', {}).get('primary', '#333')",
    "a.b.c.d.e.f",
    "x + y * z - w / v",
    "messages[-3:]",
    "any(error.field == field.name for error in form.errors)",
    "f'{amount:,.2f} {currency.code}'",
    "lambda event: handlers[event.type](event)",
    "user.avatar_url or static('img/default.png')",
    "range(1, pages + 1)",
]

HELPERS = {"variable", "attribute", "subscript", "call", "assign", "slice", "format"}


class SandboxTransformer(ast.NodeTransformer):
    """The reference rewrite: the same helper calls, positions and scoping rules."""

    def __init__(self, line_starts):
        self.line_starts = line_starts
        self.bound = [frozenset()]

    def position(self, node):
        start = self.line_starts[node.lineno - 1] + node.col_offset
        end = self.line_starts[node.end_lineno - 1] + node.end_col_offset
        return ast.Tuple([ast.Constant(start), ast.Constant(end)], ast.Load())

    def helper(self, name, node, *arguments, keywords=()):
        call = ast.Call(ast.Name(name, ast.Load()),
                        [ast.Name("context", ast.Load()), ast.Name("source", ast.Load()), self.position(node), *arguments],
                        list(keywords))
        return ast.copy_location(call, node)

    def visit_Name(self, node):
        if node.id in self.bound[-1]:
            return node
        return self.helper("variable", node, ast.Constant(node.id))

    def visit_Attribute(self, node):
        return self.helper("attribute", node, self.visit(node.value), ast.Constant(node.attr))

    def visit_Subscript(self, node):
        return self.helper("subscript", node, self.visit(node.value), self.visit(node.slice))

    def visit_Slice(self, node):
        parts = [self.visit(part) if part is not None else ast.Constant(None) for part in (node.lower, node.upper, node.step)]
        return self.helper("slice", node, *parts)

    def visit_Call(self, node):
        function = self.visit(node.func)
        arguments = [self.visit(argument) for argument in node.args]
        keywords = [ast.keyword(k.arg, self.visit(k.value)) for k in node.keywords]
        return self.helper("call", node, function, *arguments, keywords=keywords)

    def visit_NamedExpr(self, node):
        value = self.visit(node.value)
        return self.helper("assign", node, ast.Constant(node.target.id), value)

    def visit_Lambda(self, node):
        arguments = node.args
        arguments.defaults = [self.visit(d) for d in arguments.defaults]
        arguments.kw_defaults = [self.visit(d) if d is not None else None for d in arguments.kw_defaults]
        names = {a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs}
        names |= {a.arg for a in (arguments.vararg, arguments.kwarg) if a is not None}
        self.bound.append(self.bound[-1] | names)
        node.body = self.visit(node.body)
        self.bound.pop()
        return node

    def comprehension(self, node, element_fields):
        generators = node.generators
        generators[0].iter = self.visit(generators[0].iter)
        names = set()
        for generator in generators:
            names |= {n.id for n in ast.walk(generator.target) if isinstance(n, ast.Name)}
        self.bound.append(self.bound[-1] | names)
        for index, generator in enumerate(generators):
            if index > 0:
                generator.iter = self.visit(generator.iter)
            generator.ifs = [self.visit(condition) for condition in generator.ifs]
        for field in element_fields:
            setattr(node, field, self.visit(getattr(node, field)))
        self.bound.pop()
        return node

    def visit_ListComp(self, node):
        return self.comprehension(node, ["elt"])

    visit_SetComp = visit_GeneratorExp = visit_ListComp

    def visit_DictComp(self, node):
        return self.comprehension(node, ["key", "value"])

    def visit_JoinedStr(self, node):
        text = []
        fields = []
        for value in node.values:
            if isinstance(value, ast.Constant):
                text.append(value.value)
                continue
            text.append("{}")
            conversion = ast.Constant(None if value.conversion == -1 else chr(value.conversion))
            fields.append(ast.Tuple([self.visit(value.value), conversion, self.spec(value.format_spec)], ast.Load()))
        return self.helper("format", node, ast.Constant("".join(text)), *fields)

    def spec(self, format_spec):
        if format_spec is None:
            return ast.Constant("")
        text = []
        nested = []
        for value in format_spec.values:
            if isinstance(value, ast.Constant):
                text.append(value.value)
            else:
                text.append("{}")
                nested.append(self.visit(value.value))
        if not nested:
            return ast.Constant("".join(text))
        return ast.Tuple([ast.Constant("".join(text)), *nested], ast.Load())


def reference_safe_eval(source):
    tree = ast.parse(source, mode="eval")
    line_starts = [0]
    for line in source.encode().splitlines(keepends=True):
        line_starts.append(line_starts[-1] + len(line))
    rewritten = SandboxTransformer(line_starts).visit(tree)
    return ast.unparse(ast.fix_missing_locations(rewritten))


GROWTH_SHAPES = {
    "lambda parameters": lambda n: "lambda " + ", ".join(f"p{i}" for i in range(n)) + ": p0",
    "keyword arguments": lambda n: "f(" + ", ".join(f"k{i}={i}" for i in range(n)) + ")",
    "keywords after **a": lambda n: "f(**a, " + ", ".join(f"k{i}={i}" for i in range(n)) + ")",
}
GROWTH_SIZES = (10_000, 80_000)


def growth_seconds(texts, rounds):
    """The best CPU time of a call on each text. Each call gets a new str decoded from the text's
    bytes, as a server gets a request's text: building the text from tens of thousands of pieces
    right before the call would leave the call's caches cold and charge it for that. The sizes take
    turns, so that a busy machine slows them alike, and each timed call follows an untimed one on
    the same text, so that no size starts in caches that another filled."""
    best = [float("inf")] * len(texts)
    for _ in range(runs(rounds)):
        for index, text in enumerate(texts):
            safe_eval(text.decode())
            source = text.decode()
            start = time.process_time()
            safe_eval(source)
            best[index] = min(best[index], time.process_time() - start)
    return best


def growth():
    small, large = GROWTH_SIZES
    print(f"growth: time at {small:,} and {large:,} items")
    for name, shape in GROWTH_SHAPES.items():
        small_seconds, large_seconds = growth_seconds([(shape(n) + " ").encode() for n in GROWTH_SIZES], 7)
        ratio = figure(large_seconds / small_seconds, at_most(10), f"growth of {name}", digits=1)
        print(f"  {name:20} {small_seconds * 1e3:8.2f} ms {large_seconds * 1e3:8.2f} ms  8x the items: {ratio}")


def main():
    def same_tree(text):
        return ast.dump(ast.parse(text, mode="eval"))

    for source in EXPRESSIONS:
        assert same_tree(safe_eval(source)) == same_tree(reference_safe_eval(source)), source
    rounds = 50

    def ours():
        for _ in range(rounds):
            for source in EXPRESSIONS:
                safe_eval(source)

    def reference():
        for _ in range(rounds):
            for source in EXPRESSIONS:
                reference_safe_eval(source)

    count = rounds * len(EXPRESSIONS)
    ours_seconds, reference_seconds = best_seconds_in_turns([ours, reference], 5)
    print(f"corpus: {len(EXPRESSIONS)} template expressions, {count} rewrites per run")
    print(f"  safe_eval                                {ours_seconds / count * 1e6:8.2f} us/expression")
    print(f"  ast.parse + NodeTransformer + unparse    {reference_seconds / count * 1e6:8.2f} us/expression")
    ratio = figure(faster(ours_seconds, reference_seconds), at_least(40), "against the reference", digits=1)
    print(f"  safe_eval is N times faster than the reference: {ratio}")
    growth()


if __name__ == "__main__":
    run(main)
