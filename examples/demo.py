"""A tour of what nelvo_core._native can do so far, from Python."""
import json

from nelvo_core import _native

from nelvo_core._native import html_transform, i18n, safe_eval, template_formatter, template_parser

import sandbox_helpers


def show_module():
    print("nelvo_core._native submodules:")
    for name in _native.__all__:
        submodule = getattr(_native, name)
        print(f"  {name}: {', '.join(submodule.__all__)}")
    print()
    print("template_parser constants:")
    print("  HTML_VOID_ELEMENTS =", sorted(template_parser.HTML_VOID_ELEMENTS))
    print("  RESERVED_TAG_NAMES =", sorted(template_parser.RESERVED_TAG_NAMES))
    print("  NELVO_DIRECTIVE_NAMES =", sorted(template_parser.NELVO_DIRECTIVE_NAMES))
    print("  STRUCTURAL_TAG_ATTRIBUTE_NAMES =")
    for tag, attributes in template_parser.STRUCTURAL_TAG_ATTRIBUTE_NAMES.items():
        print(f"    {tag}: {sorted(attributes)}")


def show_html_transform():
    print()
    print("html_transform.mark_html: splice marker attributes into root-level tags, cut at placeholders")
    fragment = '<div class="card"><template n-render-id="c2"></template></div><p>after</p>'
    segments, placeholders = html_transform.mark_html(fragment, ["data-cid-c1"], "n-render-id")
    print("  input:       ", fragment)
    print("  segments:    ", segments)
    print("  placeholders:", placeholders)
    print()
    print("html_transform.transform_html: re-serialise, adding attributes and tracking them")
    html, captured = html_transform.transform_html(
        '<div data-id="123"><p>Hello<br></p></div>', ["data-root-id"], ["data-v-123"],
        track_added_attributes_for_tags_with_this_attribute="data-id")
    print("  html:    ", html)
    print("  captured:", captured)
    try:
        html_transform.transform_html("<div><p></div>", [], [], check_end_names=True)
    except ValueError as error:
        print("  check_end_names refuses <div><p></div>:", error)


def show_syntax_tree():
    print()
    print("template_parser syntax tree: a hand-built tree for <p class=\"note\">Hi {{ name }}</p>")
    tp = template_parser

    def token(content, start):
        return tp.Token(content, start, start + len(content.encode()), (1, start + 1))

    name = token("name", 15)
    attribute = tp.HtmlAttr(token('class="note"', 3), token("class", 3), token('"note"', 9), token("note", 10), '"',
                            tp.HtmlAttrKind.Static, [], [])
    expression = tp.Expr(token("{{ name }}", 12), token(" name ", 14), [name], [])
    body = tp.Template([tp.TemplateElement.Text(tp.Text(token("Hi ", 9))), tp.TemplateElement.Expr(expression)],
                       None, [name], None)
    paragraph = tp.Node.WithBody(tp.HtmlStartTag(token('<p class="note">', 0), token("p", 1), [attribute], False, []),
                                 tp.HtmlEndTag(token("</p>", 22), token("p", 24), []), body, [name], [], [], False)
    template = tp.Template([tp.TemplateElement.Node(paragraph)], None, [name], None)
    print("  repr:", repr(template)[:150] + " ...")
    for element in template.elements[0]._0.body.elements:
        match element:
            case tp.TemplateElement.Text(text):
                print("  text:      ", repr(text.token.content))
            case tp.TemplateElement.Expr(expr):
                print("  expression:", repr(expr.value.content), "reads", [v.content for v in expr.used_variables])
    copy = tp.Template(template.elements, template.comments, template.used_variables, template.slots)
    print("  a copy rebuilt from the getters is equal:", copy == template)
    rules = tp.TagRules(allowed_attrs=[["id", "n-id"]], required_slots=["default"])
    print("  user tag rules:", rules)


def show_parse_template():
    print()
    print("template_parser.parse_template: source to a checked syntax tree")
    source = """<ul n-if="user">
  {# one item per link #}
  <li n-for="link in links" n-class="link.css"><a n-href="link.url">{{ link.label }}</a></li>
</ul>
<n-card n-title="<>Hello {{ user.name }}</>"><n-fill name="footer" data="{ year, owner as who }">{{ who }}</n-fill></n-card>"""
    template = template_parser.parse_template(source)
    print("  reads from its caller:", [(v.content, v.line_col) for v in template.used_variables])
    print("  comments:             ", [c.value.content for c in template.comments])
    def nodes(elements):
        return [e._0 for e in elements if isinstance(e, template_parser.TemplateElement.Node)]

    ul, card = nodes(template.elements)
    (li,) = nodes(ul.body.elements)
    print("  <li> loop variables:  ", [v.content for v in li.introduced_variables])
    print("  <li> attribute kinds: ", [(a.key.content, str(a.kind)) for a in li.start_tag.attrs])
    (fill,) = nodes(card.body.elements)
    pattern = fill.start_tag.attrs[1].fill_data_pattern
    print("  <n-fill> binds:       ", [(f.source.content, f.target.content) for f in pattern.fields])
    rules = {"n-card": template_parser.TagRules(allowed_slots=["header", "footer"], required_slots=["footer"])}
    print("  element checks, with user rules for <n-card> (slots header and footer, footer required):")
    for bad in ('<div n-if="a"></div>\n{{ x }}\n<div n-else></div>',
                '<n-card><n-fill name="header"></n-fill></n-card>',
                '<n-card><n-fill name="footer"></n-fill><p>stray</p></n-card>',
                '<div title="a" n-title="b"></div>',
                '<n-If cond="a"></n-If>'):
        try:
            template_parser.parse_template(bad, user_rules=rules)
        except SyntaxError as error:
            print(f"    {bad!r}\n      -> {error.diagnostic.message.splitlines()[-1].strip().removeprefix('= ')}")
    print("  errors render with their place in the source:")
    for bad in ("<div>\n  <span>\n</div>", '<n-for each="a, a in pairs"></n-for>', "{{ x }}", "</p>"):
        try:
            template_parser.parse_template(bad, lang="go" if bad == "{{ x }}" else None)
        except (SyntaxError, ValueError) as error:
            d = error.diagnostic
            language = " (lang='go')" if bad == "{{ x }}" else ""
            print(f"  {bad!r}{language} -> {type(error).__name__} at {d.start_line}:{d.start_column}:")
            print("    " + str(error).replace("\n", "\n    "))


def show_safe_eval():
    print()
    print("safe_eval.safe_eval: every free read, attribute, subscript, call, slice, walrus, f-string and")
    print("t-string becomes a call of a sandbox helper that receives the source position")
    for source in ["user.name.title()", "[tag for tag in post.tags if tag not in hidden]", "(n := len(rows)) > 0",
                   "f'{price:.2f} {currency}'", "lambda item: item.price * rate", "rows[offset:offset + 10]"]:
        print(f"  {source}")
        print(f"    -> {safe_eval.safe_eval(source)}")
    print("  evaluated with the safe helper model of examples/sandbox_helpers.py:")
    user = type("User", (), {"name": "ada lovelace", "greet": lambda self: "hello"})()
    for source in ["user.name.title()", "f'{user.name!r:>{width}}'", "dict(source=1, context=2)",
                   "user.greet.__globals__", "'{0.__globals__}'.format(user.greet)",
                   "[*(g := (g.gi_frame.f_back.f_builtins for _ in [1]))]"]:
        try:
            value = sandbox_helpers.evaluate(safe_eval.safe_eval(source), source, {"user": user, "width": 16, "dict": dict})
        except sandbox_helpers.SandboxError as error:
            value = f"refused: {error}"
        print(f"    {source} -> {value}")
    for refused in ["await task", "[x async for x in feed]", "x = 1"]:
        try:
            safe_eval.safe_eval(refused)
        except SyntaxError as error:
            print(f"  refused {refused!r}: {error}")


def show_compile_template():
    print()
    print("template_parser.compile_template: a parsed template becomes the source of generate_template()")
    source = ('<ul class="todo">\n  <li n-for="task in tasks" #n-key="task.id">{{ task.title }}</li>\n'
              '  <li n-empty>Nothing to do</li>\n</ul>\n<n-Badge n-count="len(tasks)"/>')
    generated = template_parser.compile_template(template_parser.parse_template(source))
    print("  " + source.replace("\n", "\n  "))
    print("  ->")
    print("  " + generated.rstrip().replace("\n", "\n  "))
    print("  run against stand-in runtime classes, it builds this list of nodes:")
    runtime = {name: type(name, (), {"__init__": lambda self, *args: setattr(self, "args", args),
                                     "__repr__": lambda self: type(self).__name__ + "(...)"})
               for name in ("ExprNode", "ElementKeyNode", "ExprHtmlAttr", "ForNode", "ComponentNode")}
    namespace = dict(runtime, source=source)
    exec(generated, namespace)
    print("   ", namespace["generate_template"]())
    for bad, lang in (('<n-element is="img">x</n-element>', None), ("<p>hi</p>", "go")):
        try:
            template_parser.compile_template(template_parser.parse_template(bad), lang)
        except (SyntaxError, ValueError) as error:
            print(f"  {bad!r}{f' (lang={lang!r})' if lang else ''} -> {type(error).__name__}: {error}")


def show_locales():
    print()
    print("i18n.canonicalize_locale and i18n.locale_direction: strict identifiers, CLDR aliases, direction")
    for value in ["EN-us", "iw", "sh", "und-SU", "en-u-nu-latn-ca-gregory", "und-EG", "und"]:
        print(f"  {value!r:28} -> {i18n.canonicalize_locale(value)!r:28} {i18n.locale_direction(value)}")
    try:
        i18n.canonicalize_locale("en_US")
    except ValueError as error:
        print("  refused:", error)


def show_text_catalog():
    print()
    print("i18n.TextCatalog: plain-text Fluent messages of one locale, checked when built")
    catalog = i18n.TextCatalog("iw", "welcome = Shalom\n    .title = Greeting\nbye =\n    .title = Bye\n", "demo.ftl")
    print("  entries:", catalog.entries())
    print("  format('welcome'):", repr(catalog.format("welcome")), " format('welcome', 'title'):",
          repr(catalog.format("welcome", "title")))
    for call in [lambda: catalog.format("bye"), lambda: i18n.TextCatalog("en", "hi = Hi { $name }", "demo.ftl")]:
        try:
            call()
        except ValueError as error:
            print("  refused:", error)


def show_catalog_compiler():
    print()
    print("i18n.CatalogCompiler: a compile request of Fluent catalogs becomes a checked, revisioned CompiledCatalog")
    source = ("-brand = Nelvo\n# The greeting of the home page.\n# @param {str} $name - who is greeted\n"
              "hello = Hello { $name }, welcome to { -brand }\n")
    compiler = i18n.CatalogCompiler()
    print("  analyze_source:", compiler.analyze_source("app.ftl", source))
    request = {
        "schema_version": 1, "active_locales": ["en", "de"],
        "packages": [{"name": "app", "source_locale": "en"}],
        "catalogs": [
            {"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "en", "source": source},
            {"path": "app.de.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "de",
             "source": "hello = Hallo { $name }, willkommen bei { -marke }\n-marke = Nelvo\n"},
        ],
        "formats": {"number": {"plain": {}}},
    }
    for _ in range(2):
        compiled = compiler.compile(json.dumps(request))
        print("  revision:", compiled.revision, " stats:", json.loads(compiled.artifact_json())["stats"])
    print("  formats_revision:", compiled.formats_revision)
    print("  linked bundles:", json.loads(compiled.artifact_json())["artifacts"])
    name = json.dumps({"name": {"type": "str", "value": "Ada"}})
    print("  format('de', 'hello'):", repr(compiled.format("de", "hello", name)))
    unit = json.loads(compiler.compile_link_unit(json.dumps(request)))
    print("  link unit revision:", unit["revision"], " catalogs:", [c["path"] for c in unit["catalogs"]])
    try:
        compiler.compile("{")
    except i18n.I18nCompileError as error:
        print("  refused:", error.code, error)



def show_value_formatting():
    print()
    print("CompiledCatalog formatting: a value, a caller's locale and a named profile of the catalog's registry")
    formats = {
        "number": {"plain": {}},
        "percent": {"share": {"input": {"affix": "required"}}},
        "currency": {"money": {}},
        "date": {"long": {"length": "long"}},
        "time": {"medium": {"length": "medium"}},
        "datetime": {"zoned": {"length": "short", "time_zone_name": "short"}},
        "relative_time": {"days": {"unit": "day"}},
        "list": {"or": {"kind": "or", "length": "wide"}},
        "unit": {"short": {"width": "short"}},
    }
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": formats}
    catalog = i18n.CatalogCompiler().compile(json.dumps(request))
    calls = [
        ("format_number('de', 'plain', '-1234567.50')", lambda: catalog.format_number("de", "plain", "-1234567.50")),
        ("format_percent('en', 'share', '0.250')", lambda: catalog.format_percent("en", "share", "0.250")),
        ("format_currency('ja', 'money', '1234.5', 'JPY')",
         lambda: catalog.format_currency("ja", "money", "1234.5", "JPY")),
        ("format_date('th-TH', 'long', 2023, 7, 4)", lambda: catalog.format_date("th-TH", "long", 2023, 7, 4)),
        ("format_time('en-u-hc-h23', 'medium', 23, 59, 60, 0)",
         lambda: catalog.format_time("en-u-hc-h23", "medium", 23, 59, 60, 0)),
        ("format_datetime('en', 'zoned', ..., 'America/New_York', -14400, summer)",
         lambda: catalog.format_datetime("en", "zoned", 2023, 7, 4, 9, 30, 0, 0, "America/New_York", -14400,
                                         1688477400)),
        ("format_relative_time('en', 'days', '-1.5', 'day')",
         lambda: catalog.format_relative_time("en", "days", "-1.5", "day")),
        ("format_list('es', 'or', ['siete', 'ocho'])", lambda: catalog.format_list("es", "or", ["siete", "ocho"])),
        ("format_unit('fr', 'short', '1.5', 'kilometer-per-hour')",
         lambda: catalog.format_unit("fr", "short", "1.5", "kilometer-per-hour")),
        ("format_date('en', 'long', 2023, 2, 29)", lambda: catalog.format_date("en", "long", 2023, 2, 29)),
        ("format_currency('en', 'money', '1', 'usd')", lambda: catalog.format_currency("en", "money", "1", "usd")),
    ]
    for text, call in calls:
        try:
            print(f"  {text:<72} -> {call()!r}")
        except i18n.I18nCompileError as error:
            print(f"  {text:<72} -> {error.code}: {error}")


def show_number_input():
    print()
    print("CompiledCatalog.parse_number_json / parse_percent_json: typed numbers read in the locale's own")
    print("notation; a bad input is a state with a reason, never an exception")
    formats = {"number": {"sci": {"input": {"notation": "decimal_or_scientific"}}},
               "percent": {"pct": {"input": {"affix": "required"}}}}
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
               "catalogs": [], "formats": formats}
    compiled = i18n.CatalogCompiler().compile(json.dumps(request))
    for locale, text in [("en", "1,234.50"), ("de", "1.234,5"), ("hi", "12,34,567"), ("en", "1,23"),
                         ("en", "1.5e3"), ("ar-u-nu-arab", "\u0661\u066c\u0662\u0663\u0664"), ("en", "12a")]:
        print(f"  number  {locale:13} {text!r:14} -> {compiled.parse_number_json(locale, 'sci', text)}")
    for locale, text in [("en", "12.5%"), ("en", "-5%"), ("tr", "%12"), ("en", "12"), ("en", "%12")]:
        print(f"  percent {locale:13} {text!r:14} -> {compiled.parse_percent_json(locale, 'pct', text)}")


def show_message_resolution():
    print()
    print("CompiledCatalog.format / resolve_json / resolve_rich_json: typed arguments checked against each "
          "output's contract")
    source = ("# @param {int} $count - unread messages\n"
              "unread = { $count ->\n    [0] No new messages\n    [one] One new message\n"
              "   *[other] { NUMBER($count, profile: \"plain\") } new messages\n}\n"
              "# @param {Slot} $link - the inbox link\n# @param {str} $name - who reads\n"
              "inbox = { $name }, open { $link } to read them.\n")
    request = {"schema_version": 1, "active_locales": ["en", "de"], "packages": [{"name": "app", "source_locale": "en"}],
               "catalogs": [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "en",
                             "source": source}],
               "formats": {"number": {"plain": {}}}}
    compiled = i18n.CatalogCompiler().compile(json.dumps(request))
    for count in ["0", "1", "1234"]:
        print(f"  format('en', 'unread', count={count}):", repr(compiled.format("en", "unread", json.dumps(
            {"count": ["int", count]}))))
    print("  resolve_json('de', 'unread'):", compiled.resolve_json("de", "unread", '{"count": ["int", "2"]}'))
    print("  resolve_rich_json('en', 'inbox'):",
          compiled.resolve_rich_json("en", "inbox", '{"name": ["str", "Ada"]}', '["link"]'))
    for args_json in ['{"count": ["str", "2"]}', '{"count": ["int", "2\\n"]}', '{}']:
        try:
            compiled.format("en", "unread", args_json)
        except i18n.I18nCompileError as error:
            print(f"  refused {args_json}:", error.code, error)


def show_temporal_input():
    print()
    print("CompiledCatalog.parse_date_json / parse_time_json / parse_date_segments_json: typed dates and times read")
    print("against the layout the profile's formatter shows; the value is always an ISO date")
    formats = {"date": {"short": {"length": "short", "input": {"mode": "strict_text", "two_digit_year_start": 1950}},
                        "medium": {"length": "medium", "input": {"mode": "strict_text"}},
                        "long": {"length": "long", "input": {"mode": "strict_text"}},
                        "boxes": {"length": "medium", "input": {"mode": "segments"}}},
               "time": {"short": {"length": "short", "input": {"mode": "strict_text"}}}}
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": formats}
    compiled = i18n.CatalogCompiler().compile(json.dumps(request))
    for locale, profile, text in [("en", "short", "11/23/87"), ("en", "short", "11/23/"), ("en", "short", "2/29/2023"),
                                  ("en-GB", "medium", "23 Nov 1987"), ("th-TH", "long", "23 \u0e1e\u0e24\u0e28\u0e08\u0e34\u0e01\u0e32\u0e22\u0e19 2530"),
                                  ("fa-IR", "short", "\u06f1\u06f3\u06f6\u06f6/\u06f9/\u06f2")]:
        print(f"  date {locale:6} {profile:7} {text!r:26} -> {compiled.parse_date_json(locale, profile, text)}")
    for locale, text in [("en", "1:47 PM"), ("en", "12:05 AM"), ("en-GB", "13:47"), ("en", "13:47 PM")]:
        print(f"  time {locale:6} short   {text!r:26} -> {compiled.parse_time_json(locale, 'short', text)}")
    print(f"  date segments en 1987 / Nov / 23{'':11} -> "
          f"{compiled.parse_date_segments_json('en', 'boxes', '1987', 'Nov', '23')}")
    try:
        compiled.parse_date_json("ja-u-ca-japanese", "short", "1/2/3")
    except i18n.I18nCompileError as error:
        print(f"  a Japanese-calendar date profile -> {error.code}: {error}")


def show_browser_source():
    print()
    print("template_parser.analyze_browser_source: free identifiers of browser JavaScript, as UTF-8 byte ranges")
    for source, mode in [("user.name + count", "expression"), ("items.filter(item => item.done && !hidden)", "expression"),
                         ("let total = 0; for (const line of lines) total += line.price * rate", "statement"),
                         ("await save('é', payload)", "expression"), ("let a; let a", "statement")]:
        print(f"  {mode:10} {source!r} -> {template_parser.analyze_browser_source(source, mode)}")
    print()
    print("template_parser.analyze_component_source: free references, parameters and scope writes of initializers")
    source = ("$component({ init({ scope, count: c = 0 }) {\n"
              "  scope.total = Math.max(c, limit);\n"
              "  Object.assign(scope, { open: false });\n"
              "  setTimeout(() => { scope.late = 1 });\n"
              "} })")
    print("  source:", source.replace("\n", "\n          "))
    ok, free, parameters, writes = template_parser.analyze_component_source(source)
    print("  ok:", ok)
    print("  free references:", free)
    print("  init parameters:", parameters)
    print("  scope writes:   ", writes)
    print("template_parser.analyze_component_scope_writes: the writes alone")
    print("  ", template_parser.analyze_component_scope_writes(source))


def show_format_template():
    print()
    print("template_formatter.format_template: canonical layout, verified before it is returned")
    source = ("<section><h1>{{title}}</h1>\n<ul><li n-for='item   in  items'>{{item.name|upper}}</li></ul>\n"
              "<div class = 'note'   id=\"n\">{# fmt: off #}<p>kept   as   written</p>{# fmt: on #}</div></section>")
    print("  source:   ", source.replace("\n", "\n             "))
    print("  formatted:", template_formatter.format_template(source).replace("\n", "\n             "))
    try:
        template_formatter.format_template("<div>{# fmt: on #}</div>")
    except template_formatter.TemplateFormatError as error:
        print("  refused:  ", error.code, error.range, error.message)


def show_embedded_format():
    print()
    print("template_formatter.prepare_embedded_format / finish_embedded_format: outside formatters take the")
    print("script and style bodies; their output is checked, re-indented and the page proven stable")
    source = ('<div class="page"><style>\n.card{margin:0}\n</style>\n'
              '<script>\n  for (const el of cards) { show(el) }\n</script>\n'
              '<script type="text/babel">let x = <b/></script>\n<script>greet("{{ name }}")</script></div>')
    plan = template_formatter.prepare_embedded_format(source)
    print("  plan id:  ", plan.id[:23] + "...")
    for region_id, language, _, _, normalized, span, indent, _ in plan.requests:
        print(f"  request:   {region_id} ({language}) at {span}, indent {indent}: {normalized!r}")
    for code, message, region_id, language in plan.notices:
        print(f"  notice:    {region_id} ({language}): {code}: {message}")
    # A stand-in provider that lays out the few statements of this page.
    outputs = {"style-body-0": ".card {\n  margin: 0;\n}\n",
               "script-body-1": "for (const el of cards) {\n  show(el);\n}\n"}
    replies = [("formatted", plan.id, request[0], outputs[request[0]], "stand-in@1", None)
               for request in plan.requests]
    composed, notices, providers = template_formatter.finish_embedded_format(plan, replies)
    print("  composed: ", composed.replace("\n", "\n             "))
    print("  providers:", providers, "  python formatter:", template_formatter.python_expression_provider())
    try:
        template_formatter.finish_embedded_format(
            plan, [replies[0], ("formatted", plan.id, "script-body-1", "x('</script>')", None, None)])
    except template_formatter.TemplateFormatError as error:
        print("  refused:  ", error.code, error.range, error.message)


def main():
    show_module()
    show_html_transform()
    show_syntax_tree()
    show_parse_template()
    show_safe_eval()
    show_compile_template()
    show_locales()
    show_text_catalog()
    show_catalog_compiler()
    show_value_formatting()
    show_number_input()
    show_message_resolution()
    show_temporal_input()
    show_browser_source()
    show_format_template()
    show_embedded_format()


if __name__ == "__main__":
    main()
