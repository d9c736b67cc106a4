"""The JavaScript analyses against acorn + eslint-scope, the peers a Python app would otherwise call.

The corpus is about fifty realistic Alpine directives (expressions and statement lists). Per call:
ours from Python (a fresh str each call); the peers (a) in a warm node process, (b) through a
persistent node worker on a pipe, as a Python app would reach them. Also: where our time goes
(grammar alone, parse with the flat tree and checks, semantic model, whole analysis; the rest is
the binding), and peak memory over a large text against node's. Then analyze_component_source
on hand-written component scripts of 1 to 10 KB and on Debian's JavaScript files wrapped as
initializers, against the same peers analysing the same texts. The peers come from
`make js-oracle` (tools/js-oracle/); without them only our figures are printed.
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

from nelvo_core._native import template_parser

ROOT = pathlib.Path(__file__).resolve().parents[1]
ORACLE = ROOT / "tools" / "js-oracle"
STAGES_BENCH = ROOT / "build" / "bench" / "js_analysis_bench"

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


def component_scripts():
    """Hand-written component sources of about 1, 4 and 10 KB."""
    return [COMPONENT_DEFINITION * copies for copies in (1, 4, 10)]


def corpus_initializers(limit=20):
    """Debian's JavaScript files (a sample) wrapped as `$component` initializers."""
    import glob
    paths = set()
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        with open(listing, encoding="utf-8", errors="replace") as lines:
            paths.update(line.strip() for line in lines if line.strip().endswith(".js"))
    texts = []
    for path in sorted(paths):
        try:
            source = pathlib.Path(path).read_text(encoding="utf-8")
        except (OSError, UnicodeDecodeError):
            continue
        wrapped = "$component(async function ({ scope }) {\n" + source + "\n});"
        if 2_000 <= len(source) <= 100_000 and template_parser.analyze_component_source(wrapped)[0]:
            texts.append(wrapped)
    return texts[::max(1, len(texts) // limit)][:limit]


def ours_component_us(texts, rounds=20):
    best = float("inf")
    for _ in range(rounds):
        inputs = [fresh(text) for text in texts]
        start = time.perf_counter()
        for text in inputs:
            template_parser.analyze_component_source(text)
        best = min(best, time.perf_counter() - start)
    return best / len(texts) * 1e6


def warm_node_component_us(texts):
    request = json.dumps({"inputs": [["initializer", text] for text in texts]})
    output = subprocess.run(["node", str(ORACLE / "bench.mjs")], input=request, capture_output=True, text=True,
                            check=True).stdout
    return json.loads(output)["us_per_input"]


def worker_component_us(texts, rounds=5):
    worker = subprocess.Popen(["node", str(ORACLE / "worker.mjs")], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True, encoding="utf-8")
    try:
        def ask(text):
            worker.stdin.write(json.dumps({"initializer": text}) + "\n")
            worker.stdin.flush()
            return worker.stdout.readline()
        for text in texts * 3:
            ask(text)
        best = float("inf")
        for _ in range(rounds):
            start = time.perf_counter()
            for text in texts:
                ask(fresh(text))
            best = min(best, time.perf_counter() - start)
        return best / len(texts) * 1e6
    finally:
        worker.stdin.close()
        worker.wait()


def show_components(peers):
    print("analyze_component_source:")
    for label, texts in [("component scripts 1-10 KB", component_scripts()), ("corpus files as initializers", corpus_initializers())]:
        if not texts:
            continue
        size = sum(len(t.encode()) for t in texts) / len(texts)
        ours = ours_component_us(texts)
        line = f"  {label:30} {size / 1024:6.1f} KB avg: ours {ours:9.1f} us ({size / ours:5.1f} MB/s)"
        if peers:
            warm = warm_node_component_us(texts)
            piped = worker_component_us(texts)
            line += (f"; warm node {warm:9.1f} us -> ours is {warm / ours:.1f}x (a)"
                     f"; node worker {piped:9.1f} us -> {piped / ours:.1f}x (b)")
        print(line)


def fresh(source):
    """A new str object with the same text, so no cached UTF-8 form is reused between calls."""
    return (source + " ")[:-1]


def ours_us_per_call(rounds=200):
    best = float("inf")
    analyze = template_parser.analyze_browser_source
    for _ in range(rounds):
        inputs = [(fresh(source), mode) for mode, source in CORPUS]
        start = time.perf_counter()
        for source, mode in inputs:
            analyze(source, mode)
        best = min(best, time.perf_counter() - start)
    return best / len(CORPUS) * 1e6


def stages():
    if not STAGES_BENCH.exists():
        return None
    with tempfile.NamedTemporaryFile("wb", suffix=".records") as records:
        records.write(b"\0".join(f"{mode}\t{source}".encode() for mode, source in CORPUS))
        records.flush()
        output = subprocess.run([str(STAGES_BENCH), records.name], capture_output=True, text=True, check=True).stdout
    return {name: float(value) for name, value in (line.split() for line in output.splitlines())}


def peers_installed():
    return shutil.which("node") is not None and (ORACLE / "node_modules" / "eslint-scope").is_dir()


def warm_node():
    request = json.dumps({"inputs": [[mode, source] for mode, source in CORPUS]})
    output = subprocess.run(["node", str(ORACLE / "bench.mjs")], input=request, capture_output=True, text=True,
                            check=True).stdout
    return json.loads(output)


def node_worker_us_per_call(rounds=30):
    worker = subprocess.Popen(["node", str(ORACLE / "worker.mjs")], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True, encoding="utf-8")

    def ask(mode, source):
        worker.stdin.write(json.dumps({"input": source, "mode": mode}) + "\n")
        worker.stdin.flush()
        return json.loads(worker.stdout.readline())

    try:
        for mode, source in CORPUS * 10:  # warm the worker's JIT
            ask(mode, source)
        best = float("inf")
        for _ in range(rounds):
            start = time.perf_counter()
            for mode, source in CORPUS:
                ask(mode, fresh(source))
            best = min(best, time.perf_counter() - start)
        return best / len(CORPUS) * 1e6
    finally:
        worker.stdin.close()
        worker.wait()


def large_text():
    """About 1 MB of statements built from the corpus, each wrapped in a block of its own."""
    blocks = [f"{{ {source} }}" if mode == "statement" else f"{{ void ({source}) }}" for mode, source in CORPUS]
    text = "async function run() {\n" + "\n".join(blocks) + "\n}\n"
    return text * (1_000_000 // len(text) + 1)


def ours_peak_rss_kb(text):
    # The high-water mark of this process's own memory: getrusage's maximum survives exec and
    # would start at the parent's.
    script = ("import sys\nfrom nelvo_core._native import template_parser\n"
              "def peak():\n    return int(next(l for l in open('/proc/self/status') if l.startswith('VmHWM')).split()[1])\n"
              "text = sys.stdin.read()\nbefore = peak()\n"
              "ok, refs = template_parser.analyze_browser_source(text, 'statement')\nassert ok\n"
              "print(peak() - before)\n")
    output = subprocess.run([sys.executable, "-c", script], input=text, capture_output=True, text=True, check=True,
                            env={"PYTHONPATH": str(ROOT / "python")}).stdout
    return int(output)


def node_peak_rss_kb(text):
    script = ("import { analyze } from './analysis.mjs';\nimport { readFileSync } from 'node:fs';\n"
              "const peak = () => Number(/VmHWM:\\s+(\\d+)/.exec(readFileSync('/proc/self/status', 'utf8'))[1]);\n"
              "let text = '';\nfor await (const chunk of process.stdin) text += chunk;\n"
              "const before = peak();\nconst [ok] = analyze(text, 'statement');\n"
              "if (!ok) process.exit(1);\nconsole.log(peak() - before);\n")
    output = subprocess.run(["node", "--input-type=module", "-e", script], input=text, capture_output=True, text=True,
                            check=True, cwd=ORACLE).stdout
    return int(output)


def main():
    for mode, source in CORPUS:
        ok, _ = template_parser.analyze_browser_source(source, mode)
        assert ok, source
    ours = ours_us_per_call()
    print(f"corpus: {len(EXPRESSIONS)} expressions and {len(STATEMENTS)} statement lists, "
          f"{sum(len(s) for _, s in CORPUS) / len(CORPUS):.0f} bytes on average")
    print(f"  analyze_browser_source from Python        {ours:8.2f} us/call")
    breakdown = stages()
    if breakdown:
        print("  where the time goes (C++, per call):")
        print(f"    tree-sitter alone on the input as body  {breakdown['grammar']:8.2f} us")
        print(f"    + flat tree and strict-mode checks      {breakdown['parse_module'] - breakdown['grammar']:8.2f} us")
        print(f"    + scopes, references, early errors      {breakdown['semantic_model'] - breakdown['parse_module']:8.2f} us")
        print(f"    + wrapping, filtering, sorting          {breakdown['analysis'] - breakdown['semantic_model']:8.2f} us")
        print(f"    + binding (str in, tuples out)          {ours - breakdown['analysis']:8.2f} us")
    if not peers_installed():
        print("  acorn + eslint-scope not installed (make js-oracle): no comparison")
        show_components(False)
        return
    warm = warm_node()
    piped = node_worker_us_per_call()
    print(f"  acorn + eslint-scope, warm node (a)       {warm['us_per_input']:8.2f} us/call"
          f"   -> ours is {warm['us_per_input'] / ours:.1f}x")
    print(f"  acorn + eslint-scope, node worker (b)     {piped:8.2f} us/call   -> ours is {piped / ours:.1f}x")
    text = large_text()
    start = time.perf_counter()
    template_parser.analyze_browser_source(text, "statement")
    seconds = time.perf_counter() - start
    ours_kb, node_kb = ours_peak_rss_kb(text), node_peak_rss_kb(text)
    print(f"large text: {len(text.encode()) / 1e6:.1f} MB in {seconds * 1e3:.0f} ms "
          f"({len(text.encode()) / seconds / 1e6:.1f} MB/s); peak memory growth ours {ours_kb / 1024:.1f} MB, "
          f"node {node_kb / 1024:.1f} MB -> ours is {node_kb / max(ours_kb, 1):.1f}x smaller")
    show_components(True)


if __name__ == "__main__":
    main()
