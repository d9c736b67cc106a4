"""Tables keyed by input text against names crafted to flood them.

A table that hashes names with a fixed, public function and probes from the low bits can be
flooded by a list computed once, offline: names that all start their probe in one place. Each
entry point below gets 40,000 such names and 40,000 ordinary names of the same length (n and
eleven more name characters), and their CPU times are compared (best of 3, taking turns). The
names are crafted by build/bench/flood_names by brute force, against:

- the hashes these tables used before they were keyed: std::hash<std::string_view> (hash indexes,
  the standard containers) and the JavaScript name table's 32-bit FNV-1a;
- the keyed hash under a guessed secret, the one NELVO_HASH_SEED=0 fixes: a process that does not
  set it has a random secret, against which the list is as good as any other names.

Goal: crafted names in at most 2 times the time of ordinary ones, for every row. Made lists are
kept in build/bench/flood-names/, as making one takes a few seconds of several cores.
"""
import json
import os
import subprocess
import time

from _report import SMOKE, at_most, figure, run, runs
from nelvo_core._native import i18n, safe_eval, template_parser

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GENERATOR = os.path.join(ROOT, "build", "bench", "flood_names")
CACHE = os.path.join(ROOT, "build", "bench", "flood-names")
NAMES = 2_000 if SMOKE else 40_000
GOAL = at_most(2)

# The low bits a table of NAMES names starts its probe from: a hash index holds at most three
# quarters of its slots (65,536 for 40,000), the JavaScript name table half (131,072); a standard
# container takes its bucket from the hash modulo its bucket count ("bucket 0": the count it has
# after NAMES inserts, which flood_names finds).
INDEX_BITS = 11 if SMOKE else 16
NAME_TABLE_BITS = 12 if SMOKE else 17
GUESSED_BITS = 8 if SMOKE else 12  # a cluster of names per 4,096 slots, were the guess right


def crafted(hash_name, criterion, parameter):
    """NAMES names that hit one place under `hash_name` by `criterion`, made once and kept."""
    os.makedirs(CACHE, exist_ok=True)
    path = os.path.join(CACHE, f"{hash_name}-{criterion}-{parameter}-{NAMES}.txt")
    if not os.path.exists(path):
        made = subprocess.run([GENERATOR, hash_name, criterion, str(parameter), str(NAMES), "n"], check=True,
                              capture_output=True, text=True).stdout
        with open(path + ".part", "w", encoding="ascii") as handle:
            handle.write(made)
        os.replace(path + ".part", path)  # whole or not at all, should two runs make it at once
    with open(path, encoding="ascii") as handle:
        return handle.read().split()


def ordinary():
    return [f"n{index:011d}" for index in range(NAMES)]


def catalog_request(source):
    return json.dumps({"schema_version": 1, "active_locales": ["en"],
                       "packages": [{"name": "app", "source_locale": "en"}],
                       "catalogs": [{"path": "app/en.ftl", "package": "app", "layer": "base", "precedence": 0,
                                     "locale": "en", "source": source}]})


def compile_catalog(text):
    i18n.CatalogCompiler().compile(text)


# Each row: the entry point, how names become its input, the call, and the lists crafted against
# the old hash of its table and against the keyed hash under a guessed secret.
ROWS = [
    ("safe_eval: lambda parameters", lambda names: "lambda " + ", ".join(names) + ": 0", safe_eval.safe_eval,
     ("std", "index", INDEX_BITS), ("guessed", "index", GUESSED_BITS)),
    ("safe_eval: keyword arguments", lambda names: "f(" + ", ".join(f"{n}=0" for n in names) + ")",
     safe_eval.safe_eval, ("std", "index", INDEX_BITS), ("guessed", "index", GUESSED_BITS)),
    ("analyze_component_source: let a, b, ...", lambda names: "let " + ", ".join(names) + ";\n",
     template_parser.analyze_component_source, ("fnv", "low", NAME_TABLE_BITS), ("guessed", "low", GUESSED_BITS)),
    ("analyze_browser_source: free references", lambda names: "; ".join(names) + ";\n",
     lambda text: template_parser.analyze_browser_source(text, "statement"), ("fnv", "low", NAME_TABLE_BITS),
     ("guessed", "low", GUESSED_BITS)),
    ("CatalogCompiler.compile: message identifiers", lambda names: catalog_request("".join(f"{n} = x\n" for n in names)),
     compile_catalog, ("std", "index", INDEX_BITS), ("guessed", "index", GUESSED_BITS)),
    ("CatalogCompiler.compile: messages, one variable each",
     lambda names: catalog_request("".join(f"{n} = {{ ${n} }}\n" for n in names)), compile_catalog,
     ("std", "index", INDEX_BITS), ("guessed", "index", GUESSED_BITS)),
    ("parse_template: n-for loop targets",
     lambda names: '<p n-for="' + ", ".join(names) + ' in rows">{{ ' + " + ".join(names[:8]) + " }}</p>",
     template_parser.parse_template, ("std", "bucket", 0), ("guessed", "bucket", 0)),
]


def cpu_seconds_in_turns(call, texts, rounds):
    """The best CPU time of `call` on each text, the texts taking turns, each call on a new str."""
    best = [float("inf")] * len(texts)
    for _ in range(runs(rounds)):
        for index, text in enumerate(texts):
            fresh = text.encode().decode()
            start = time.process_time()
            call(fresh)
            best[index] = min(best[index], time.process_time() - start)
    return best


def main():
    print(f"{NAMES:,} names of 12 characters each; CPU time, best of {runs(3)}")
    for label, make, call, old, guessed in ROWS:
        lists = {"old hash": crafted(*old), "guessed secret": crafted(*guessed)}
        texts = [make(ordinary())] + [make(names) for names in lists.values()]
        seconds = cpu_seconds_in_turns(call, texts, 3)
        print(f"  {label} ({len(texts[0].encode()) / 1e3:.0f} KB): ordinary {seconds[0]:.3f} s")
        for (against, names), spent in zip(lists.items(), seconds[1:]):
            ratio = figure(spent / seconds[0], GOAL, f"{label}, crafted against the {against}", digits=2)
            print(f"    crafted against the {against:15} {spent:8.3f} s: {ratio}")


if __name__ == "__main__":
    run(main)
