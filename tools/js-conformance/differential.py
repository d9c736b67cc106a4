"""`make js-differential`: every JavaScript analysis result of an earlier module against this tree's.

Usage: differential.py OLD_PYTHONPATH NEW_PYTHONPATH [--test262 DIR] [--list FILE]

Inputs: the JavaScript files the V8 and acorn oracles read (Debian's packages: each file as a
statement list and as a module, three cuts of it, the expressions acorn finds in it when
`make js-oracle` has installed acorn, and the file as the body of a `$component` initializer
whose parameters destructure names the file uses and whose `this.` and `exports.` writes become
`scope.` writes), plus the test262 files test262_suite.py keeps (as test262.py reads them, with
the features V8 cannot read, and as initializer bodies). Each module analyses every input in a process of its own; where both accept,
every result must be identical: free references, init parameters with their references, scope
writes, and every range. The counts are printed per input group; --list writes each input on
which the two differ (results included) as a JSON line.
"""
import argparse
import collections
import json
import pathlib
import re
import subprocess
import sys
import tempfile

import test262_suite

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "python"))

import js_corpus  # noqa: E402

DUMP = pathlib.Path(__file__).resolve().parent / "analysis_dump.py"
ACORN_WORKER = ROOT / "tools" / "js-oracle" / "worker.mjs"
MAX_FILE_BYTES = 400_000
EXPRESSIONS_PER_FILE = 40
PARAMETERS = 3
WORD = re.compile(r"\b[A-Za-z_][A-Za-z0-9_]{2,}\b")
LEXICAL = re.compile(r"\b(?:let|const|class)\s+([A-Za-z_][A-Za-z0-9_]*)")
RESERVED = frozenset("""
    await break case catch class const continue debugger default delete do else enum export extends false
    finally for function if import in instanceof new null return super switch this throw true try typeof var
    void while with yield let static implements interface package private protected public arguments eval
    async get set of from as scope undefined
""".split())


def initializer(source):
    """The text as the body of an initializer that destructures `scope` and a few names it uses,
    with its `this.` and `exports.` member writes turned into writes to `scope` (and no "use strict"
    directive, which a destructuring parameter list forbids)."""
    lexical = set(LEXICAL.findall(source))  # a parameter of that name would be declared twice
    counts = collections.Counter(word for word in WORD.findall(source) if word not in RESERVED and word not in lexical)
    names = [word for word, _ in counts.most_common(PARAMETERS)]
    parameters = ["scope"] + [name if index % 2 == 0 else f"{name}: {name}_local = 0"
                              for index, name in enumerate(names)]
    body = source.replace("this.", "scope.").replace("exports.", "scope.")
    body = body.replace("'use strict'", "'use-strict'").replace('"use strict"', '"use-strict"')
    return "$component(async function ({ " + ", ".join(parameters) + " }) {\n" + body + "\n});"


def corpus_sources():
    for path in js_corpus.corpus_files(MAX_FILE_BYTES, 0, True):
        try:
            source = pathlib.Path(path).read_bytes().decode("utf-8")
        except (UnicodeDecodeError, OSError):
            continue
        yield path, source


def expressions(sources):
    """{path: [expression text, ...]} from acorn, or None when acorn is not installed."""
    if not (ROOT / "tools" / "js-oracle" / "node_modules" / "acorn").is_dir():
        return None
    peer = js_corpus.NodePeer([str(ACORN_WORKER)])
    try:
        found = {}
        for path, source in sources:
            encoded = source.encode()
            ranges = peer.ask({"expressions": source, "limit": EXPRESSIONS_PER_FILE})
            found[path] = [encoded[start:end].decode("utf-8", "replace") for start, end in ranges]
        return found
    finally:
        peer.close()


def collect_inputs(test262_dir):
    """[(group, label, mode, text)] for every input, and notes on what was left out."""
    inputs = []
    notes = []
    sources = list(corpus_sources())
    for path, source in sources:
        inputs.append(("corpus statement lists", path, "statement", source))
        inputs.append(("corpus modules", path, "component", source))
        inputs.append(("corpus initializers", path, "component", initializer(source)))
        for k in (1, 2, 3):
            cut = k * len(source) // 4
            inputs.append(("corpus cuts", f"{path}[:{cut}]", "statement", source[:cut]))
    found = expressions(sources)
    if found is None:
        notes.append("corpus expressions left out: acorn is not installed (make js-oracle)")
    else:
        for path, texts in found.items():
            inputs.extend(("corpus expressions", f"{path}#{index}", "expression", text)
                          for index, text in enumerate(texts))
    if test262_dir:
        tests, _ = test262_suite.read_suite(test262_dir)
        for test in tests:
            mode = "component" if test.mode == "module" else "statement"
            inputs.append(("test262 files", test.path, mode, test.source))
            if test.mode != "module":
                inputs.append(("test262 initializers", test.path, "component", initializer(test.source)))
    else:
        notes.append("test262 left out: no --test262 DIR")
    return inputs, notes


def results_of(pythonpath, cases, directory, name):
    inputs_path = pathlib.Path(directory) / f"{name}-inputs.json"
    results_path = pathlib.Path(directory) / f"{name}-results.json"
    inputs_path.write_text(json.dumps(cases), encoding="utf-8")
    return subprocess.Popen([sys.executable, str(DUMP), str(inputs_path), str(results_path)],
                            env={"PYTHONPATH": pythonpath}), results_path


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("old_pythonpath")
    arguments.add_argument("new_pythonpath")
    arguments.add_argument("--test262", help="a local test262 checkout")
    arguments.add_argument("--list", help="write every input on which the modules differ to this file")
    options = arguments.parse_args()

    inputs, notes = collect_inputs(options.test262)
    cases = [(mode, text) for _, _, mode, text in inputs]
    with tempfile.TemporaryDirectory() as directory:
        old_process, old_path = results_of(options.old_pythonpath, cases, directory, "old")
        new_process, new_path = results_of(options.new_pythonpath, cases, directory, "new")
        if old_process.wait() or new_process.wait():
            raise SystemExit("a module failed on the inputs (see above)")
        old_results = json.loads(old_path.read_text(encoding="utf-8"))
        new_results = json.loads(new_path.read_text(encoding="utf-8"))

    rows = collections.defaultdict(collections.Counter)
    differing = []
    for (group, label, mode, text), old, new in zip(inputs, old_results, new_results):
        row = rows[group]
        row["inputs"] += 1
        if old[0] and new[0]:
            row["both accept"] += 1
            if old == new:
                row["identical"] += 1
            else:
                row["differ"] += 1
                differing.append({"group": group, "label": label, "mode": mode, "text": text, "old": old, "new": new})
        elif old[0]:
            row["old only accepts"] += 1
        elif new[0]:
            row["new only accepts"] += 1
        else:
            row["both refuse"] += 1

    columns = ["inputs", "both accept", "identical", "differ", "old only accepts", "new only accepts", "both refuse"]
    print(f"old: {options.old_pythonpath}\nnew: {options.new_pythonpath}")
    for note in notes:
        print(f"note: {note}")
    print(f"{'':24}" + "".join(f"{column:>17}" for column in columns))
    for group, row in rows.items():
        print(f"{group:24}" + "".join(f"{row[column]:17,}" for column in columns))
    total = collections.Counter()
    for row in rows.values():
        total.update(row)
    print(f"{'all':24}" + "".join(f"{total[column]:17,}" for column in columns))
    for entry in differing[:10]:
        print(f"differs: {entry['group']} {entry['label']}")
    if options.list:
        test262_suite.write_json_lines(options.list, differing)
    raise SystemExit(1 if differing else 0)


if __name__ == "__main__":
    main()
