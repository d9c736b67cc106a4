"""Loading a compiled artifact against @fluent/bundle building bundles from the same texts, under node.

The artifacts (about 256 KB, 1 MB and 4 MB) hold three locales with a few hundred to a few
thousand messages each: variables through NELVO_TEXT, NUMBER with a profile, NELVO_PLURAL
selects with exact keys, message references and terms, with a manifest entry per output and
locale. Ours reads the text, checks both revisions and the manifest and builds the bundles; the
peer parses the JSON and adds each linked text to a FluentBundle. Prints per size the first run
and the best of runs (milliseconds), milliseconds per MB (goal: at most 30), how many times
faster ours is (goal: at least 5x on the best runs), and the memory the loaded state holds on
each side.

The peer is pinned and installed into the build tree on first use; without node or npm the
comparison is skipped with a note and only our figures are printed.
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile

from _npm_peer import npm_peer_modules
from _report import at_least, at_most, faster, figure, run

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "artifact_load_bench")
PEER_SCRIPT = os.path.join(ROOT, "bench", "artifact_load.js")
PEER_PACKAGE = "@fluent/bundle@0.19.1"
AGAINST_PEER = at_least(5)
MS_PER_MB = at_most(30, " ms")

LOCALES = ["de", "en", "fr"]
SIZES = [256 * 1024, 1024 * 1024, 4 * 1024 * 1024]
WORDS = {"de": ("Hallo", "Nachricht", "Nachrichten", "keine"), "en": ("Hello", "message", "messages", "no"),
         "fr": ("Bonjour", "message", "messages", "aucun")}


def internal_id(locale, output):
    return "nelvo-" + hashlib.sha256(f"v1\0{locale}\0{output}".encode()).hexdigest()[:20]


def messages(locale, n):
    hello, one, other, none = WORDS[locale]
    greeting = internal_id(locale, f"greeting-{n}")
    inbox = internal_id(locale, f"inbox-{n}")
    text = (f"{greeting} = {hello} {{ NELVO_TEXT($name) }}, welcome to {{ -nelvo-brand-{n} }}\n"
            f"{inbox} = {{ {greeting} }} You have {{ NELVO_PLURAL($count, exact: \"0:zero\") ->\n"
            f"    [zero] {none} {other}\n"
            f"    [one] one {one}\n"
            f"   *[other] {{ NUMBER($count, profile: \"plain\") }} {other}\n"
            f"}} in folder {{ NELVO_TEXT($folder) }}.\n"
            f"-nelvo-brand-{n} = Nelvo {n}\n")
    return text, {f"greeting-{n}": (greeting, {"name": "str"}),
                  f"inbox-{n}": (inbox, {"count": "int", "folder": "str", "name": "str"})}


def entry(locale, internal, contract):
    declaration = {"path": f"app/{locale}.ftl", "start": 0, "end": 4, "line": 1, "column": 1,
                   "description": "a parameter", "annotated": True}
    return {"owner": "app", "owner_source_locale": "en", "definition_path": "app/en.ftl", "definition_start": 0,
            "definition_end": 8, "definition_line": 1, "definition_column": 1, "bundle_locale": locale,
            "internal_id": internal, "contract": contract,
            "interface": {name: {"type_name": kind, "direct": True, "declarations": [declaration]}
                          for name, kind in contract.items()},
            "selected_layer": "base", "selected_path": f"app/{locale}.ftl"}


def draft(size):
    """A compile result of about `size` bytes, revisions left for the bench executable to seal."""
    artifacts = {locale: [] for locale in LOCALES}
    manifest = {locale: {} for locale in LOCALES}
    total = 0
    n = 0
    while total < size:
        for locale in LOCALES:
            text, outputs = messages(locale, n)
            artifacts[locale].append(text)
            for output, (internal, contract) in outputs.items():
                manifest[locale][output] = entry(locale, internal, contract)
            total += len(text) + 1400
        n += 1
    result = {"schema_version": 1, "compiler_version": "0.1.0", "revision": "",
              "artifacts": {locale: "".join(texts) for locale, texts in artifacts.items()},
              "manifest": manifest, "source_maps": [],
              "stats": {"parsed_catalogs": 3, "reused_catalogs": 0, "invalidated_catalogs": 0,
                        "evicted_catalogs": 0, "linked_outputs": 2 * n * len(LOCALES)},
              "formats": {"number": {"plain": {}}}, "formats_revision": "", "diagnostics": []}
    return json.dumps(result, separators=(",", ":")).encode(), 2 * n


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    modules = npm_peer_modules(PEER_PACKAGE, "@fluent/bundle")
    with tempfile.TemporaryDirectory() as directory:
        drafts = os.path.join(directory, "drafts")
        sealed = os.path.join(directory, "sealed")
        os.mkdir(drafts)
        os.mkdir(sealed)
        paths = []
        counts = []
        for size in SIZES:
            path = os.path.join(drafts, f"artifact-{size}.json")
            text, count = draft(size)
            with open(path, "wb") as handle:
                handle.write(text)
            paths.append(path)
            counts.append(count)
        ours = subprocess.run([EXECUTABLE, "--write", sealed, *paths], check=True, capture_output=True,
                              text=True).stdout.split("\n")
        theirs = None
        if modules is not None:
            sealed_paths = [os.path.join(sealed, os.path.basename(path)) for path in paths]
            theirs = subprocess.run(["node", "--expose-gc", PEER_SCRIPT, modules, *sealed_paths],
                                    check=True, capture_output=True, text=True).stdout.split("\n")
    print("compiled artifact load, milliseconds (first run / best run), memory held in KB; ms per MB of ours; "
          "ours is N times faster (first run / best run)")
    print(f"{'bytes':>9} {'msgs/loc':>8} {'nelvo':>17} {'@fluent/bundle':>17} {'KB nelvo':>9} {'KB peer':>9} "
          f"{'peer ms/MB':>10}  nelvo ms/MB, ours faster")
    for index, count in enumerate(counts):
        size, first, best, per_mb, memory = ours[index].split()
        what = f"{int(size) / 1e6:.2f} MB artifact"
        line = f"{size:>9} {count:>8} {float(first):8.2f} {float(best):8.2f}"
        if theirs is not None:
            _, peer_first, peer_best, peer_memory = theirs[index].split()
            peer_per_mb = float(peer_best) / (int(size) / 1e6)
            line += (f" {float(peer_first):8.2f} {float(peer_best):8.2f} {memory:>9} {peer_memory:>9} "
                     f"{peer_per_mb:10.1f}")
        else:
            line += f" {'-':>17} {memory:>9} {'-':>9} {'-':>10}"
        line += f"  {figure(float(per_mb), MS_PER_MB, f'{what}, ms per MB', digits=1)}"
        if theirs is not None:
            line += (f", {figure(faster(float(first), float(peer_first)), digits=1)}"
                     f" / {figure(faster(float(best), float(peer_best)), AGAINST_PEER, what, digits=1)}")
        print(line)


if __name__ == "__main__":
    run(main)
