"""Exit, fork and signals while other threads are inside native work that runs without the
interpreter lock. Each case runs in a child interpreter under a timeout, RUNS times
(NELVO_THREAD_FAULT_RUNS=50 for a longer proof): a child that aborts, crashes or hangs fails."""
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import nelvo_core
from nelvo_core import _native

RUNS = int(os.environ.get("NELVO_THREAD_FAULT_RUNS", "3"))
TIMEOUT = 600  # ten times what a child takes under the sanitizer on two busy cores: only a hang reaches it
PACKAGE_ROOT = str(pathlib.Path(nelvo_core.__file__).resolve().parents[1])

# What every child has: one long call of each kind, on inputs made before any thread starts.
PRELUDE = """
import gc, json, os, random, signal, sys, threading, time
from nelvo_core._native import html_transform, i18n, safe_eval, template_formatter, template_parser

SECTION = '''<section class="card" id="s{n}">
  <h2 class="title">{{{{ region_{n}.name }}}} &mdash; Q{{{{ quarter }}}}</h2>
  <ul><li n-for="row in region_{n}.rows" n-class="row.css">{{{{ row.month }}}}: {{{{ row.units * 100 }}}}%</li></ul>
  <n-if cond="region_{n}.alerts"><p>{{{{ region_{n}.alerts | length }}}}</p></n-if>
  <n-else><p class="muted">No alerts.</p></n-else>
</section>
'''
PAGE = "<main>\\n" + "".join(SECTION.format(n=n) for n in range(40)) + "</main>\\n"
FORMAT_PAGE = "<main>\\n" + "".join(SECTION.format(n=n) for n in range(6)) + "</main>\\n"
EMBEDDED_PAGE = FORMAT_PAGE + "<script>\\n  const a = 1;\\n    f(a);\\n</script>\\n"
TEMPLATE = template_parser.parse_template(PAGE)
HTML = "<div id=root><p class=x>" + "<span n-render-id=ph1>caf\\u00e9 text</span> " * 400 + "</p></div>"
COMPONENT = "$component({ init({ scope, count, props: { title } }) {\\n" + "".join(
    f"  scope.value{i} = count * {i} + title.length;\\n  const local{i} = scope.value{i} || other{i};\\n"
    for i in range(80)) + "} })"
EXPRESSION = " + ".join(f"f(a{i}.b[{i}], *rest, key=lambda x: x.y{i})" for i in range(60))


# Two messages; the source locale declares the types of their parameters.
def catalog_source(n, typed):
    return (("# @param {str} $name - who\\n" if typed else "") + f"hello-{n} = Hello {{ $name }} {n}\\n"
            + ("# @param {int} $count - how many\\n" if typed else "") + f"items-{n} = {{ NUMBER($count, profile: \\"plain\\") }} items\\n")


def compile_request(count=40, locales=("en", "de")):
    catalogs = [{"path": f"app/{locale}/{n}.ftl", "package": "app", "layer": "base", "precedence": 0,
                 "locale": locale, "source": catalog_source(n, locale == "en")}
                for locale in locales for n in range(count)]
    return json.dumps({"schema_version": 1, "active_locales": list(locales),
                       "packages": [{"name": "app", "source_locale": "en"}], "catalogs": catalogs,
                       "formats": {"number": {"plain": {}}, "date": {"long": {"length": "long"}}}})


REQUEST = compile_request()
CATALOG = i18n.CatalogCompiler().compile(REQUEST)
LONG_NAME = json.dumps({"name": {"type": "str", "value": "Ada " * 2000}})

CALLS = {
    "parse_template": lambda: template_parser.parse_template(PAGE),
    "format_template": lambda: template_formatter.format_template(FORMAT_PAGE),
    "prepare_embedded_format": lambda: template_formatter.prepare_embedded_format(EMBEDDED_PAGE),
    "compile_template": lambda: template_parser.compile_template(TEMPLATE),
    "safe_eval": lambda: safe_eval.safe_eval(EXPRESSION),
    "CatalogCompiler.compile": lambda: i18n.CatalogCompiler().compile(REQUEST),
    "transform_html": lambda: html_transform.transform_html(HTML, ["data-root"], ["data-all"], True, "id"),
    "analyze_component_source": lambda: template_parser.analyze_component_source(COMPONENT),
    "CompiledCatalog.format": lambda: CATALOG.format("de", "hello-3", LONG_NAME),
    # The last share of a large record is freed without the lock.
    "Template dealloc": lambda: template_parser.parse_template(PAGE).elements and gc.collect(0),
    "CompiledCatalog dealloc": lambda: i18n.CatalogCompiler().compile(REQUEST).artifact_json() and gc.collect(0),
}


def loop(call):
    while True:
        call()


def start_daemons(call, count=8):
    for _ in range(count):
        threading.Thread(target=loop, args=(call,), daemon=True).start()
"""

EXIT_CHILD = PRELUDE + """
start_daemons(CALLS[sys.argv[1]])
time.sleep(random.uniform(0.05, 0.3))
"""


def run_children(script, arguments, runs=RUNS, parallel=4):
    """Runs `script` `runs` times (at most `parallel` at once); the outcome of each as
    (exit code or "hung", the end of its error output)."""
    outcomes, running, started = [], [], 0
    env = dict(os.environ, PYTHONPATH=PACKAGE_ROOT)
    while started < runs or running:
        while started < runs and len(running) < parallel:
            process = subprocess.Popen([sys.executable, "-c", script, *arguments], env=env, start_new_session=True,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            running.append((process, time.monotonic()))
            started += 1
        process, begun = running.pop(0)
        try:
            out, err = process.communicate(timeout=max(1, TIMEOUT - (time.monotonic() - begun)))
            outcomes.append((process.returncode, out, err[-2000:]))
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)  # with the children it forked
            out, err = process.communicate()
            outcomes.append(("hung", out, err[-2000:]))
    return outcomes


def failures(outcomes, expected_out=None):
    return [outcome for outcome in outcomes
            if outcome[0] != 0 or (expected_out is not None and outcome[1] != expected_out)]


KINDS = ["parse_template", "format_template", "prepare_embedded_format", "compile_template", "safe_eval",
         "CatalogCompiler.compile", "transform_html", "analyze_component_source", "CompiledCatalog.format",
         "Template dealloc", "CompiledCatalog dealloc"]


def test_no_static_of_the_module_is_destroyed_at_exit():
    """exit() would run such a destructor while threads still read the static: the module asks
    the C library for none."""
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not installed")
    listing = subprocess.run([nm, "-D", "--undefined-only", _native.__file__], capture_output=True, text=True,
                             check=True).stdout
    assert {line.split()[-1].split("@")[0] for line in listing.splitlines()} & {"__cxa_atexit", "atexit"} == set()


@pytest.mark.long
@pytest.mark.parametrize("kind", KINDS)
def test_exit_while_daemon_threads_work(kind):
    """The main thread returns while eight daemon threads loop on one kind of call: the process
    ends with status 0, whatever each thread was doing."""
    assert failures(run_children(EXIT_CHILD, [kind])) == []


FORK_CHILD = PRELUDE + """
kind = sys.argv[1]
compiler = i18n.CatalogCompiler()
big = compile_request(400)
work = {
    "CatalogCompiler.compile": lambda: compiler.compile(big),
    "CatalogCompiler.clear": lambda: (compiler.compile(REQUEST), compiler.clear()),
    "parse_template": CALLS["parse_template"],
}[kind]
started = threading.Event()


def busy():
    started.set()
    loop(work)


threading.Thread(target=busy, daemon=True).start()
started.wait()
time.sleep(random.uniform(0, 0.05))
pid = os.fork()
if pid == 0:
    # The child's only thread uses what the parent's other thread was using at the fork.
    try:
        compiler.compile(REQUEST)
        work()
        CALLS["parse_template"]()
        print("child done", flush=True)
    finally:
        os._exit(0)
_, status = os.waitpid(pid, 0)
os._exit(os.waitstatus_to_exitcode(status))  # without finalizing beside the busy thread: that is another test
"""


@pytest.mark.parametrize("kind", ["CatalogCompiler.compile", "CatalogCompiler.clear", "parse_template"])
def test_fork_while_a_thread_works_then_work_in_the_child(kind):
    assert failures(run_children(FORK_CHILD, [kind]), expected_out="child done\n") == []


SIGNAL_CHILD = PRELUDE + """
class Interrupted(Exception):
    pass


def interrupt(signum, frame):
    raise Interrupted


start_daemons(CALLS[sys.argv[1]], 2)
signal.signal(signal.SIGALRM, interrupt)
signal.setitimer(signal.ITIMER_REAL, 0.02)
try:
    for _ in range(10_000):
        CALLS[sys.argv[1]]()
    print("never interrupted")
except Interrupted:
    pass
print("same" if template_parser.parse_template(PAGE).used_variables == TEMPLATE.used_variables else "changed",
      flush=True)
os._exit(0)  # without finalizing beside the busy threads: that is another test
"""


@pytest.mark.parametrize("kind", ["parse_template", "CatalogCompiler.compile", "format_template"])
def test_a_signal_handler_raises_during_a_long_call(kind):
    """The handler's exception reaches the main thread once the call returns; the module keeps
    working, in the main thread and in the others."""
    assert failures(run_children(SIGNAL_CHILD, [kind]), expected_out="same\n") == []


# Calls that run Python code of their arguments, where the finalizing interpreter may end the
# thread (with pthread_exit) while the call holds references.
PYTHON_CODE_CHILD = """
import collections.abc, json, sys, threading, time
from nelvo_core._native import html_transform, i18n, template_parser

HTML = "<div id=root><p class=x>" + "<span n-render-id=ph1>text</span> " * 20 + "</p></div>"
CATALOG = i18n.CatalogCompiler().compile(json.dumps({
    "schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
    "catalogs": [{"path": "app/en/a.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "en",
                  "source": "hello = Hello\\n"}],
    "formats": {"list": {"and": {"kind": "and", "length": "wide"}}, "date": {"long": {"length": "long"}}}}))
TOKEN = template_parser.Token("x", 0, 1, (1, 1))


def busy(rounds=1):
    for _ in range(rounds):
        sum(i * i for i in range(200))


class Dropped(str):
    def __del__(self):
        busy()


class Items(collections.abc.Sequence):
    def __init__(self, make):
        self.make = make

    def __len__(self):
        return 8

    def __getitem__(self, i):
        if i >= 8:
            raise IndexError(i)
        return self.make(i)


def slow_name(i):
    busy()
    return f"data-a{i}"


class Index:
    def __index__(self):
        busy()
        return 2023

    def __del__(self):
        busy()


class Loud(TypeError):
    def __del__(self):
        busy()


def refuse(i):
    raise Loud()


class Other:
    def __eq__(self, other):
        busy()
        return False


CALLS = {
    "mark_html over __getitem__": lambda: html_transform.mark_html(HTML, Items(slow_name), "n-render-id"),
    "mark_html over __del__": lambda: html_transform.mark_html(HTML, Items(lambda i: Dropped(f"a{i}")), "n-render-id"),
    "format_list over __del__": lambda: CATALOG.format_list("en", "and", Items(lambda i: Dropped(f"v{i}"))),
    "format_date with __index__": lambda: CATALOG.format_date("en", "long", Index(), 1, 1),
    "Token with __index__": lambda: template_parser.Token("x", Index(), 1, (1, 1)),
    "mark_html with an item's error": lambda: html_transform.mark_html(HTML, Items(refuse), "n-render-id"),
    "Token != __eq__": lambda: TOKEN != Other(),
}


def loop(call):
    while True:
        try:
            call()
        except Exception:
            pass


for _ in range(8):
    threading.Thread(target=loop, args=(CALLS[sys.argv[1]],), daemon=True).start()
time.sleep(0.3)
print("done", flush=True)
sys.exit(0)
"""

PYTHON_CODE_KINDS = ["mark_html over __getitem__", "mark_html over __del__", "format_list over __del__",
                     "format_date with __index__", "Token with __index__", "mark_html with an item's error",
                     "Token != __eq__"]


@pytest.mark.long
@pytest.mark.parametrize("kind", PYTHON_CODE_KINDS)
def test_exit_while_daemon_threads_run_python_code_of_arguments(kind):
    """The main thread returns while daemon threads are inside calls that run Python code of their
    arguments (iteration, __index__, an item's error, ==, a __del__): the interpreter ends such
    a thread with pthread_exit, and the process still ends with status 0 and its whole output."""
    assert failures(run_children(PYTHON_CODE_CHILD, [kind], runs=max(RUNS, 10)), expected_out="done\n") == []


FORK_STALL_CHILD = """
import json, os, threading, time
from nelvo_core._native import template_formatter

SECTION = '''<section class="card" id="s{n}">
  <h2 class="title">{{{{ region_{n}.name }}}} &mdash; Q{{{{ quarter }}}}</h2>
  <ul><li n-for="row in region_{n}.rows" n-class="row.css">{{{{ row.month }}}}: {{{{ row.units * 100 }}}}%</li></ul>
</section>
'''


def timed(page):
    begun = time.perf_counter()
    template_formatter.format_template(page)
    return time.perf_counter() - begun


# A call long beside the scheduler's noise on a busy machine.
sections = 50
while True:
    page = "<main>\\n" + "".join(SECTION.format(n=n) for n in range(sections)) + "</main>\\n"
    call = timed(page)
    if call >= 0.8 or sections >= 6400:
        break
    sections *= 2

calling, stop, ticks = threading.Event(), False, []


def busy():
    while not stop:
        calling.set()
        template_formatter.format_template(page)


def ticker():
    last = time.perf_counter()
    while not stop:
        time.sleep(0.001)
        now = time.perf_counter()
        ticks.append((last, now))
        last = now


threading.Thread(target=busy, daemon=True).start()
threading.Thread(target=ticker, daemon=True).start()
forks = []
for _ in range(3):
    calling.clear()
    calling.wait()
    time.sleep(call * 0.05)  # the call is in flight: the fork waits for most of it
    begun = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os._exit(0)
    forks.append((begun, time.perf_counter()))
    os.waitpid(pid, 0)
time.sleep(0.02)
stop = True
during = [any(b > begun and a < ended for begun, ended in forks) for a, b in ticks]
stall = max(b - a for (a, b), forking in zip(ticks, during) if forking)
usual = max((b - a for (a, b), forking in zip(ticks, during) if not forking), default=0)
print(json.dumps({"call": call, "stall": stall, "usual": usual}), flush=True)
os._exit(0)
"""


def test_fork_lets_other_threads_run_while_it_waits_for_a_call():
    """fork() waits for the call in flight with the interpreter lock released: a 1 ms ticker in
    another thread keeps ticking. Before, it stopped for the rest of the call. On a busy machine
    the ticker also stalls now and then without a fork: the longest such stall is allowed on top."""
    [(status, out, err)] = run_children(FORK_STALL_CHILD, [], runs=1)
    assert status == 0, err
    figures = json.loads(out)
    assert figures["stall"] < 0.5 * figures["call"] + figures["usual"], figures


# Fork hooks of other code, registered before the module's import (so `os.fork()` runs them after
# the module's own hook), and locks of the interpreter's, while another thread works.
FORK_HOOK_CHILD = """
import ctypes, importlib.abc, importlib.machinery, logging, logging.config, os, sys, threading

kind = sys.argv[1]
held = threading.Lock()
cache = {}
HOOKS = {
    "a before hook calls safe_eval": dict(before=lambda: safe_eval.safe_eval("a + b")),
    "an after_in_parent hook calls safe_eval": dict(after_in_parent=lambda: safe_eval.safe_eval("a + b")),
    "a before hook drops the last Template": dict(before=cache.clear),
    "a before hook drops the last CompiledCatalog": dict(before=cache.clear),
    "a before hook takes a lock held around a call": dict(before=held.acquire, after_in_parent=held.release,
                                                          after_in_child=held.release),
}
if kind in HOOKS:
    os.register_at_fork(**HOOKS[kind])
""" + PRELUDE + """


def with_held_lock():
    with held:
        template_parser.parse_template(PAGE)


class TemplateFinder(importlib.abc.MetaPathFinder, importlib.abc.Loader):
    \"\"\"Finds page modules by parsing their template, as the import system holds its lock.\"\"\"

    def find_spec(self, name, path, target=None):
        if not name.startswith("page_"):
            return None
        return importlib.machinery.ModuleSpec(name, self, loader_state=template_parser.parse_template(PAGE))

    def exec_module(self, module):
        module.template = module.__spec__.loader_state


sys.meta_path.insert(0, TemplateFinder())
imported = iter(range(10 ** 9))


def import_a_page():
    __import__(f"page_{next(imported)}")


class PageHandler(logging.Handler):
    def __init__(self):
        super().__init__()
        self.template = template_parser.parse_template(PAGE)


def configure_logging():
    logging.config.dictConfig({"version": 1, "handlers": {"page": {"()": PageHandler}},
                               "root": {"handlers": ["page"]}})


# A Python lock is not fair: a thread that takes it again at once, still running, nearly always
# beats the hook woken to take it, and on a busy machine (or under the sanitizer, whose calls are
# slower) the fork could starve for a minute. Yielding between calls, as a server does between
# requests, leaves only the gate to test.
def then_yield(call):
    def call_then_yield():
        call()
        time.sleep(0)
    return call_then_yield


work = {
    "a before hook takes a lock held around a call": then_yield(with_held_lock),
    "a thread holds the import lock while it parses": then_yield(import_a_page),
    "logging.config builds a handler that parses while another thread forks": then_yield(configure_logging),
}.get(kind, CALLS["parse_template"])
# Any catalog's last share is freed without the interpreter lock: a small one keeps the thirty
# compiles cheap under the sanitizer.
SMALL_REQUEST = compile_request(1)
refill = {
    "a before hook drops the last Template": lambda: cache.update(template=template_parser.parse_template(PAGE)),
    "a before hook drops the last CompiledCatalog":
        lambda: cache.update(catalog=i18n.CatalogCompiler().compile(SMALL_REQUEST)),
}.get(kind, lambda: None)
# C code that forks while it holds the interpreter lock, past the interpreter's hooks. Its child
# leaves at once, before the busy thread's request for the interpreter lock, copied unanswered,
# could stop it: the switch interval is long enough that no request is made.
from_c = kind == "fork() from C holding the interpreter lock"
fork = ctypes.PyDLL(None).fork if from_c else os.fork
if from_c:
    sys.setswitchinterval(1000)
threading.Thread(target=loop, args=(work,), daemon=True).start()
for _ in range(30):
    refill()
    time.sleep(random.uniform(0, 0.005))
    pid = fork()
    if pid == 0 and from_c:
        os._exit(0)  # the interpreter was not told of this fork: its child runs no Python
    if pid == 0:
        os._exit(0 if template_parser.parse_template(PAGE).used_variables == TEMPLATE.used_variables else 1)
    _, status = os.waitpid(pid, 0)
    if status != 0:
        print("child failed", status, flush=True)
# Every call still goes in and out, in this thread and in the busy one.
safe_eval.safe_eval("a + b")
work()
print("forked", flush=True)
os._exit(0)
"""

FORK_HOOK_KINDS = ["a before hook calls safe_eval", "an after_in_parent hook calls safe_eval",
                   "a before hook drops the last Template", "a before hook drops the last CompiledCatalog",
                   "a before hook takes a lock held around a call", "a thread holds the import lock while it parses",
                   "logging.config builds a handler that parses while another thread forks",
                   "fork() from C holding the interpreter lock"]


@pytest.mark.long
@pytest.mark.parametrize("kind", FORK_HOOK_KINDS)
def test_fork_with_hooks_and_locks_of_other_code(kind):
    """os.fork() runs the hooks registered before the module's import after the module's own and
    takes the import lock after every hook: a hook that calls the module (or frees one of its
    objects), a hook that waits for a lock some thread holds around a call, the import lock held
    around a call (as the import system holds it around a finder), all while another thread works;
    and C code forking past the hooks. Every fork returns, its child works, and the module works
    after. Each kind but the last, from C, hung before in every run."""
    assert failures(run_children(FORK_HOOK_CHILD, [kind]), expected_out="forked\n") == []
