"""The JavaScript analyses against acorn + eslint-scope, the peers a Python app would otherwise call.

Each shape is a list of texts analysed for their free references, ours from Python (a fresh str
each call) and the peers in one warm node process (a), same texts, one core each; before the
timing both analyse every text once and only the texts on which both accept with the same free
references are kept (the others are counted). Shapes and goals:

  real files         Debian's JavaScript files of 5 to 10 KB, as statement lists   at least 5x, ours 80 MB/s
  test262            test262's applicable statement-list files (TEST262_DIR)      at least 5x
  small expressions  500 expressions acorn finds in Debian's files                 at least 3x
  comments, strings, templates, regular expressions, deep nesting, long lines      at least 2x each

Then: the Alpine directives of a typical page through a persistent node worker on a pipe (b), as a
Python app would reach the peers; where our time goes (the stages js_analysis_bench prints); peak
memory per input byte on a 1 MB text (goal: at most 10); analyze_component_source on
component scripts and on Debian's files wrapped as initializers; growth: the thread CPU time of
shapes that once took quadratic time, at 8x the input against 1x (goal: at most 10x); and hostile
input: texts on which the parse once never ended, each through the four entry points (goal: every
call at most 10 ms, `ok` false), with the peak memory of one after a 1 MB text. The peers come from
`make js-oracle` (tools/js-oracle/); without them only our figures are printed.
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import nelvo_core
from _report import at_least, at_most, faster, figure, less_memory, run
from _timing import best_seconds
from nelvo_core._native import template_parser

ROOT = pathlib.Path(__file__).resolve().parents[1]
ORACLE = ROOT / "tools" / "js-oracle"
STAGES_BENCH = ROOT / "build" / "bench" / "js_analysis_bench"
sys.path.insert(0, str(ROOT / "tools" / "js-conformance"))
sys.path.insert(0, str(ROOT / "tests" / "python"))

import js_corpus  # noqa: E402
import test262_suite  # noqa: E402

REAL_FILES = 80
SMALL_EXPRESSIONS = 500
MEMORY_GOAL = at_most(10, "")  # peak bytes per input byte

EXPRESSIONS = [
    "open = !open",
    "count++",
    "user.name",
    "items.length > 0",
    "selected === item.id",
    "{ 'is-active': active, 'is-disabled': disabled || loading }",
    "`${user.firstName} ${user.lastName}`",
    "items.filter(item => item.done).length",
    "todos.filter(t => !t.completed && t.title.includes(search))",
    "$refs.input.focus()",
    "$dispatch('notify', { message: 'Saved', level: 'info' })",
    "price * quantity * (1 - discount / 100)",
    "new Intl.NumberFormat(locale, { style: 'currency', currency }).format(total)",
    "show ? 'Hide details' : 'Show details'",
    "page < pages ? page + 1 : pages",
    "await fetch(`/api/items?page=${page}`).then(r => r.json())",
    "form.email && /^[^@]+@[^@]+$/.test(form.email)",
    "Object.keys(errors).length === 0",
    "tab = 'settings'",
    "$watch('query', value => results = search(value))",
    "options.find(o => o.value === modelValue)?.label ?? placeholder",
    "Math.round(progress * 100) + '%'",
    "date.toLocaleDateString(undefined, { month: 'short', day: 'numeric' })",
    "cart.items.reduce((sum, line) => sum + line.price * line.qty, 0)",
    "[...new Set(tags)].sort().join(', ')",
    "$el.closest('form').requestSubmit()",
    "window.innerWidth < 768",
    "JSON.stringify(payload, null, 2)",
    "{ width: `${percent}%`, backgroundColor: color }",
    "step === steps.length - 1",
]

STATEMENTS = [
    "open = false; $dispatch('closed')",
    "if (!query) { results = []; return } results = await search(query)",
    "const response = await fetch(url, { method: 'POST', body: new FormData($el) }); saved = response.ok",
    "errors = {}; for (const field of fields) { if (!form[field]) errors[field] = 'Required' }",
    "let next = index + 1; if (next >= slides.length) next = 0; index = next",
    "clearTimeout(timer); timer = setTimeout(() => { visible = false }, 3000)",
    "try { data = JSON.parse(raw) } catch (e) { error = e.message }",
    "items.splice(items.indexOf(item), 1); total -= item.price",
    "const { x, y } = $event; position = { left: x + 'px', top: y + 'px' }",
    "switch (key) { case 'ArrowUp': index--; break; case 'ArrowDown': index++; break; default: return }",
    "loading = true; const [a, b] = await Promise.all([loadA(), loadB()]); loading = false; merge(a, b)",
    "$nextTick(() => { $refs.list.scrollTop = $refs.list.scrollHeight })",
    "selected = selected.includes(id) ? selected.filter(s => s !== id) : [...selected, id]",
    "localStorage.setItem('theme', dark ? 'dark' : 'light'); document.documentElement.classList.toggle('dark', dark)",
    "if ($event.key === 'Escape') { open = false } else if ($event.key === 'Enter') { submit() }",
    "count = Math.min(count + 1, max)",
    "for (let i = 0; i < rows.length; i++) { rows[i].checked = all }",
    "const value = $event.target.value.trim(); if (value) { tags.push(value); $event.target.value = '' }",
    "window.location.hash = '#' + section; active = section",
    "copied = true; navigator.clipboard.writeText(code); setTimeout(() => copied = false, 1500)",
]

CORPUS = [("expression", source) for source in EXPRESSIONS] + [("statement", source) for source in STATEMENTS]


COMPONENT_DEFINITION = """
$component({
  async init({ scope, props, emit, store: s = defaultStore }) {
    scope.items = [];
    scope.filter = props.initialFilter ?? 'all';
    scope.loading = false;
    Object.assign(scope, { page: 1, pageSize: props.pageSize || 20, selected: new Set() });
    const load = async () => {
      scope.loading = true;
      const response = await fetch(`${props.endpoint}?page=${scope.page}&size=${scope.pageSize}`);
      const data = await response.json();
      scope.items = data.items.map(item => ({ ...item, label: item.title.trim() }));
      scope.loading = false;
      emit('loaded', data.total);
    };
    scope.toggle = (id) => {
      if (scope.selected.has(id)) scope.selected.delete(id); else scope.selected.add(id);
    };
    scope.visible = function () {
      return scope.items.filter(item => scope.filter === 'all' || item.state === scope.filter);
    };
    for (const key of Object.keys(props.defaults || {})) {
      scope[key] = props.defaults[key];
    }
    s.subscribe('refresh', () => load());
    setTimeout(() => { scope.ready = true }, 0);
    await load();
  }
});
"""


def fresh(source):
    """A new str object with the same text, so no cached UTF-8 form is reused between calls."""
    return (source + " ")[:-1]


# --- the shapes -------------------------------------------------------------------------------

def corpus_texts():
    for path in js_corpus.corpus_files(400_000, 0, True):
        try:
            yield path, pathlib.Path(path).read_bytes().decode("utf-8")
        except (OSError, UnicodeDecodeError):
            continue


def real_files():
    texts = [text for _, text in corpus_texts() if 5_000 <= len(text.encode()) <= 10_000]
    return [("statement", text) for text in texts]


def test262_texts():
    directory = os.environ.get("TEST262_DIR")
    if not directory:
        return None
    tests, _ = test262_suite.read_suite(directory)
    return [("statement", test.source) for test in tests if test.mode == "statement"]


def small_expressions(worker):
    """Expressions of 10 to 100 bytes that acorn finds in Debian's files, each once."""
    seen = set()
    found = []
    for _, text in corpus_texts():
        encoded = text.encode()
        for start, end in worker.ask({"expressions": text, "limit": 50}):
            expression = encoded[start:end].decode("utf-8", "replace")
            if 10 <= end - start <= 100 and "\n" not in expression and expression not in seen:
                seen.add(expression)
                found.append(("expression", expression))
    return found


def comments():
    return [("statement", "".join(f"// note {n}: the value below is kept for old callers\n" for n in range(30_000))
             + "done()")]


def strings():
    return [("statement", "".join(f"'message {n}: \\'quoted\\' text with \\u00e9scapes and \\n breaks';\n"
                                  for n in range(15_000)))]


def templates():
    return [("statement", "".join(f"out += `<li class=\"${{cls}}\">${{items[{n}].name}} (${{n}} of {n})</li>`;\n"
                                  for n in range(10_000)))]


def regular_expressions():
    patterns = [r"/^[a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,}$/i", r"/(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/",
                r"/[\u0300-\u036f]/gu", r"/\/\*[\s\S]*?\*\/|\/\/.*$/gm", r"/(?<year>\d+)\/(?<month>\d+)/"]
    return [("statement", "".join(f"ok = {patterns[n % len(patterns)]}.test(s{n % 7}) && ok;\n"
                                  for n in range(12_000)))]


def deep_nesting():
    depth = 100
    unit = ("x = " + "[" * depth + "1" + "]" * depth + ";\n"
            + "y = " + "(" * depth + "a" + " + 1)" * depth + ";\n"
            + "{" * depth + "f();" + "}" * depth + "\n"
            + "z = " + "{ a: " * depth + "0" + " }" * depth + ";\n"
            + "g = " + "v => " * 50 + "v;\n")
    return [("statement", unit * 150)]


def long_lines():
    return [("statement", "".join(f"t{n % 10}=items[{n}].price*(1-d)+t{(n + 1) % 10};" for n in range(25_000)))]


# --- measuring --------------------------------------------------------------------------------

def ours_seconds(inputs, budget=2.0):
    analyze = template_parser.analyze_browser_source
    texts = [text for _, text in inputs]
    modes = [mode for mode, _ in inputs]

    def run(batch):
        for text, mode in zip(batch, modes):
            analyze(text, mode)
    start = time.perf_counter()
    run([fresh(text) for text in texts])
    once = time.perf_counter() - start
    return best_seconds(run, max(3, min(200, int(budget / max(once, 1e-6)))), lambda: [fresh(text) for text in texts])


def warm_node_seconds(inputs):
    """Best seconds of one run over all inputs in a warm node process, and its peak RSS."""
    warmups = max(5, min(20, int(4e6 / max(1, sum(len(text) for _, text in inputs)))))
    request = json.dumps({"inputs": [[mode, text] for mode, text in inputs], "warmups": warmups})
    output = subprocess.run(["node", str(ORACLE / "bench.mjs")], input=request, capture_output=True, text=True,
                            check=True).stdout
    answer = json.loads(output)
    return answer["us_per_input"] * len(inputs) / 1e6


def agreed(inputs, worker):
    """The inputs on which ours and the peers accept alike with the same free references."""
    kept = []
    for mode, text in inputs:
        ok, references = template_parser.analyze_browser_source(text, mode)
        if ok and worker.ask({"input": text, "mode": mode}) == [True, [list(r) for r in references]]:
            kept.append((mode, text))
    return kept


def show_shape(label, inputs, worker, goal, throughput_goal=None):
    if not inputs:
        print(f"  {label:22} no texts")
        return
    kept = agreed(inputs, worker) if worker else [(mode, text) for mode, text in inputs
                                                   if template_parser.analyze_browser_source(text, mode)[0]]
    size = sum(len(text.encode()) for _, text in kept)
    dropped = f" ({len(inputs) - len(kept)} left out: refused or other references)" if len(kept) < len(inputs) else ""
    ours = ours_seconds(kept)
    rate = figure(size / ours / 1e6, throughput_goal, f"{label}, throughput", unit=" MB/s", digits=1)
    line = f"  {label:22} {len(kept):6} texts {size / 1e3:9.1f} KB: ours {ours * 1e3:8.2f} ms ({rate})"
    if worker:
        peer = warm_node_seconds(kept)
        line += f"; peers {peer * 1e3:8.2f} ms, ours is N times faster: {figure(faster(ours, peer), goal, label)}"
    print(line + dropped)


# --- the Alpine directives, stages and memory -------------------------------------------------

def ours_us_per_call(rounds=200):
    analyze = template_parser.analyze_browser_source

    def run(inputs):
        for source, mode in inputs:
            analyze(source, mode)
    return best_seconds(run, rounds, lambda: [(fresh(source), mode) for mode, source in CORPUS]) / len(CORPUS) * 1e6


# What js_analysis_bench times, on the wrapped text (the analysis itself reads a valid input
# without its wrapper, so the stages need not add up to the whole).
STAGE_LABELS = {
    "grammar": "scanner alone, every token",
    "parse_module": "+ parser and tree",
    "semantic_model": "+ scopes and references",
    "analysis": "the whole analyze_browser_source",
}


def stages():
    """Cumulative microseconds per call of each stage js_analysis_bench times, in its order."""
    if not STAGES_BENCH.exists() or pathlib.Path(nelvo_core.__file__).parents[1] != ROOT / "python":
        return None  # the stages of this tree's build say nothing of another module
    with tempfile.NamedTemporaryFile("wb", suffix=".records") as records:
        records.write(b"\0".join(f"{mode}\t{source}".encode() for mode, source in CORPUS))
        records.flush()
        output = subprocess.run([str(STAGES_BENCH), records.name], capture_output=True, text=True, check=True).stdout
    return [(name, float(value)) for name, value in (line.split() for line in output.splitlines())]


def node_worker_us_per_call(worker, rounds=30):
    def ask(mode, source):
        return worker.ask({"input": source, "mode": mode})
    for mode, source in CORPUS * 10:  # warm the worker's JIT
        ask(mode, source)
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        for mode, source in CORPUS:
            ask(mode, fresh(source))
        best = min(best, time.perf_counter() - start)
    return best / len(CORPUS) * 1e6


def show_directives(worker):
    for mode, source in CORPUS:
        assert template_parser.analyze_browser_source(source, mode)[0], source
    ours = ours_us_per_call()
    print(f"Alpine directives: {len(EXPRESSIONS)} expressions and {len(STATEMENTS)} statement lists, "
          f"{sum(len(s) for _, s in CORPUS) / len(CORPUS):.0f} bytes on average")
    print(f"  analyze_browser_source from Python        {ours:8.2f} us/call")
    breakdown = stages()
    if breakdown:
        print("  where the time goes (C++, per call, each stage with those before it):")
        for name, value in breakdown:
            print(f"    {STAGE_LABELS.get(name, name):38} {value:8.2f} us")
        print(f"    {'+ binding (str in, tuples out)':38} {ours:8.2f} us")
    if worker:
        piped = node_worker_us_per_call(worker)
        print(f"  acorn + eslint-scope, node worker (b)     {piped:8.2f} us/call, ours is N times faster: "
              f"{figure(faster(ours, piped), digits=1)}")


def large_text():
    """About 1 MB of statements built from the directives, each wrapped in a block of its own."""
    blocks = [f"{{ {source} }}" if mode == "statement" else f"{{ void ({source}) }}" for mode, source in CORPUS]
    text = "async function run() {\n" + "\n".join(blocks) + "\n}\n"
    return text * (1_000_000 // len(text) + 1)


def ours_peak_rss_kb(text):
    """The growth of the peak memory of a fresh interpreter across one call, and the bytes of the
    Python objects the call returned (the reference tuples, their names and offsets)."""
    # The high-water mark of this process's own memory: getrusage's maximum survives exec and
    # would start at the parent's.
    script = ("import sys\nfrom nelvo_core._native import template_parser\n"
              "def peak():\n    return int(next(l for l in open('/proc/self/status') if l.startswith('VmHWM')).split()[1])\n"
              "text = sys.stdin.read()\nbefore = peak()\n"
              "ok, refs = template_parser.analyze_browser_source(text, 'statement')\nassert ok\n"
              "grown = peak() - before\n"
              "objects = {id(o): sys.getsizeof(o) for r in refs for o in (r, *r)}\n"
              "print(grown, sys.getsizeof(refs) + sum(objects.values()))\n")
    output = subprocess.run([sys.executable, "-c", script], input=text, capture_output=True, text=True, check=True,
                            env={"PYTHONPATH": str(pathlib.Path(nelvo_core.__file__).parents[1])}).stdout
    grown_kb, result_bytes = output.split()
    return int(grown_kb), int(result_bytes)


def node_peak_rss_kb(text):
    script = ("import { analyze } from './analysis.mjs';\nimport { readFileSync } from 'node:fs';\n"
              "const peak = () => Number(/VmHWM:\\s+(\\d+)/.exec(readFileSync('/proc/self/status', 'utf8'))[1]);\n"
              "let text = '';\nfor await (const chunk of process.stdin) text += chunk;\n"
              "const before = peak();\nconst [ok] = analyze(text, 'statement');\n"
              "if (!ok) process.exit(1);\nconsole.log(peak() - before);\n")
    output = subprocess.run(["node", "--input-type=module", "-e", script], input=text, capture_output=True, text=True,
                            check=True, cwd=ORACLE).stdout
    return int(output)


def show_memory(peers):
    text = large_text()
    size = len(text.encode())
    ours_kb, result_bytes = ours_peak_rss_kb(text)
    per_byte = ours_kb * 1024 / size
    line = (f"peak memory on a {size / 1e6:.1f} MB text: ours grows {ours_kb / 1024:.1f} MB, bytes per input byte "
            f"{figure(per_byte, MEMORY_GOAL, 'peak memory per input byte', digits=1)}, of which the returned "
            f"references hold {result_bytes / 2**20:.1f} MB")
    if peers:
        node_kb = node_peak_rss_kb(text)
        line += (f"; node {node_kb / 1024:.1f} MB, ours takes N times less memory: "
                 f"{figure(less_memory(ours_kb, node_kb), digits=1)}")
    print(line)


# --- analyze_component_source -----------------------------------------------------------------

def component_scripts():
    """Hand-written component sources of about 1, 4 and 10 KB."""
    return [COMPONENT_DEFINITION * copies for copies in (1, 4, 10)]


def corpus_initializers(limit=20):
    """Debian's JavaScript files (a sample) wrapped as `$component` initializers."""
    texts = []
    for _, source in corpus_texts():
        wrapped = "$component(async function ({ scope }) {\n" + source + "\n});"
        if 2_000 <= len(source) <= 100_000 and template_parser.analyze_component_source(wrapped)[0]:
            texts.append(wrapped)
    return texts[::max(1, len(texts) // limit)][:limit]


def ours_component_us(texts, rounds=20):
    def run(inputs):
        for text in inputs:
            template_parser.analyze_component_source(text)
    return best_seconds(run, rounds, lambda: [fresh(text) for text in texts]) / len(texts) * 1e6


def worker_component_us(worker, texts, rounds=5):
    def ask(text):
        return worker.ask({"initializer": text})
    for text in texts * 3:
        ask(text)
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        for text in texts:
            ask(fresh(text))
        best = min(best, time.perf_counter() - start)
    return best / len(texts) * 1e6


def show_components(worker):
    print("analyze_component_source:")
    for label, texts in [("component scripts 1-10 KB", component_scripts()), ("corpus files as initializers", corpus_initializers())]:
        if not texts:
            continue
        size = sum(len(t.encode()) for t in texts) / len(texts)
        ours = ours_component_us(texts)
        line = f"  {label:30} {size / 1024:6.1f} KB avg: ours {ours:9.1f} us ({size / ours:5.1f} MB/s)"
        if worker:
            warm = warm_node_seconds([("initializer", text) for text in texts]) / len(texts) * 1e6
            piped = worker_component_us(worker, texts)
            line += (f"; ours is N times faster than warm node ({warm:9.1f} us): {figure(faster(ours, warm), digits=1)}"
                     f" (a), than the node worker ({piped:9.1f} us): {figure(faster(ours, piped), digits=1)} (b)")
        print(line)


# --- growth and hostile input -----------------------------------------------------------------

def function_declarations(n):
    return "".join(f"function f{i}() {{}}\n" for i in range(n))


def exported_names(n):
    names = ", ".join(f"a{i}" for i in range(n))
    return f"var {names};\nexport {{ {names} }};\n"


def group_names(n):
    return ("x = /" + "".join(f"(?<g{i}>a)" for i in range(n)) + "".join(f"\\k<g{i}>" for i in range(n))
            + "/u;\n")


def import_attribute_keys(n):
    return "import x from 'm' with { " + ", ".join(f"a{i}: 'v'" for i in range(n)) + " };\n"


def initializer_references(n):
    return "$component(() => {});\n" * n + "$component(() => { " + "; ".join(f"r{i}" for i in range(n)) + " });\n"


# Each analysed by analyze_component_source (a module): label, size at 1x, the text of a size.
GROWTH_SHAPES = [
    ("distinct function declarations", 10_000, function_declarations),
    ("var a0, ...; export { a0, ... }", 10_000, exported_names),
    ("regex named groups, each \\k<name>", 2_000, group_names),
    ("import attribute keys", 10_000, import_attribute_keys),
    ("$component calls, free references", 10_000, initializer_references),
]
GROWTH_GOAL = at_most(10)


def component_thread_seconds(text, rounds):
    return best_seconds(template_parser.analyze_component_source, rounds, lambda: fresh(text), clock=time.thread_time)


def show_growth():
    print(f"growth: thread CPU time of analyze_component_source at 8x the input against 1x ({GROWTH_GOAL}):")
    for label, size, make in GROWTH_SHAPES:
        small, large = make(size), make(8 * size)
        assert template_parser.analyze_component_source(small)[0] and template_parser.analyze_component_source(large)[0]
        once = component_thread_seconds(small, 15)
        eight = component_thread_seconds(large, 5)
        print(f"  {label:36} {len(small.encode()) / 1e3:7.1f} KB {once * 1e3:8.2f} ms, 8x {eight * 1e3:8.2f} ms: "
              f"{figure(eight / once, GROWTH_GOAL, f'growth of {label}', digits=1)}")


# Texts on which the parse once never ended: a scanner error on the token after the current one.
HOSTILE = ['#x "', "#x/*", "#x'", "#x @", "f(#x/*", 'let {a "', 'for (let {a "', 'function f({a "',
           'try {} catch ({a "', 'import {a "', '({m(){super."', "({m(){super.#", "({m(){super.@", "const{i\u20ac",
           "const{i\U0001F600"]
HOSTILE_GOAL = at_most(10, " ms")


def entry_points(text):
    """The four JavaScript entry points on `text`; whether any accepted it."""
    accepted = template_parser.analyze_browser_source(text, "expression")[0]
    accepted |= template_parser.analyze_browser_source(text, "statement")[0]
    accepted |= template_parser.analyze_component_source(text)[0]
    return accepted | bool(template_parser.analyze_component_scope_writes(text))


def hostile_peak_rss_kb(text):
    """The growth of the peak memory of a fresh interpreter across the four entry points on `text`."""
    script = ("import sys\nfrom nelvo_core._native import template_parser as t\n"
              "def peak():\n    return int(next(l for l in open('/proc/self/status') if l.startswith('VmHWM')).split()[1])\n"
              "text = sys.stdin.read()\nbefore = peak()\n"
              "t.analyze_browser_source(text, 'expression'); t.analyze_browser_source(text, 'statement')\n"
              "t.analyze_component_source(text); t.analyze_component_scope_writes(text)\n"
              "print(peak() - before)\n")
    output = subprocess.run([sys.executable, "-c", script], input=text, capture_output=True, text=True, check=True,
                            timeout=60, env={"PYTHONPATH": str(pathlib.Path(nelvo_core.__file__).parents[1])}).stdout
    return int(output)


def show_hostile():
    slowest, accepted = 0.0, []
    for text in HOSTILE:
        # One child process first: a text that never ends must not hang the benchmark.
        hostile_peak_rss_kb(text)
        slowest = max(slowest, best_seconds(entry_points, 5, lambda: fresh(text), clock=time.thread_time) / 4)
        if entry_points(text):
            accepted.append(text)
    print(f"hostile input: {len(HOSTILE)} texts through the four entry points, {len(accepted)} accepted; slowest "
          f"call {figure(slowest * 1e3, HOSTILE_GOAL, 'slowest hostile call', unit=' ms', digits=3)}")
    text = large_text()
    size = len(text.encode())
    grown_kb = max(hostile_peak_rss_kb(text + tail) for tail in HOSTILE[:3])
    print(f"  after a {size / 1e6:.1f} MB text: peak memory grows {grown_kb / 1024:.1f} MB, "
          f"{figure(grown_kb * 1024 / size, MEMORY_GOAL, 'hostile input, peak memory per input byte', digits=1)} "
          f"bytes per input byte")


def peers_installed():
    return shutil.which("node") is not None and (ORACLE / "node_modules" / "eslint-scope").is_dir()


def main():
    worker = js_corpus.NodePeer([str(ORACLE / "worker.mjs")]) if peers_installed() else None
    try:
        if worker is None:
            print("acorn + eslint-scope not installed (make js-oracle): our figures only")
        print("free references of each shape, ours against acorn + eslint-scope in a warm node (a):")
        show_shape("real files 5-10 KB", real_files()[:REAL_FILES], worker, at_least(5),
                   throughput_goal=at_least(80, " MB/s"))
        suite = test262_texts()
        if suite is None:
            print(f"  {'test262':22} left out: TEST262_DIR names no test262 checkout")
        else:
            show_shape("test262", suite, worker, at_least(5))
        if worker:
            show_shape("small expressions", small_expressions(worker)[:SMALL_EXPRESSIONS], worker, at_least(3))
        for label, shape in [("comments", comments), ("strings", strings), ("templates", templates),
                             ("regular expressions", regular_expressions), ("deep nesting", deep_nesting),
                             ("long lines", long_lines)]:
            show_shape(label, shape(), worker, at_least(2))
        show_directives(worker)
        show_memory(worker is not None)
        show_components(worker)
        show_growth()
        show_hostile()
    finally:
        if worker:
            worker.close()


if __name__ == "__main__":
    run(main)
