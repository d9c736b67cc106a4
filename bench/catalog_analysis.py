"""The source analysis of a catalog (`analyze_source`) against @fluent/syntax parsing the same text.

Both sides read the same generated catalogs (about 64 KB, 256 KB and 1 MB): commented messages
with typed @param declarations, attributes, plural selects with NUMBER calls, terms with attribute
selectors, message references, multi-line values and group comments. Ours runs the whole
analysis (the checked parse, the @param checks of every message, the JSON of definitions and
references); the peer only parses, with spans on. Prints for each size the first run and the best
of runs (milliseconds) of each side, how many times faster ours is (goal: at least 3x on the best
runs), and the peak memory of each side's process beyond that of an empty file, in KB.

The peer is pinned and installed into the build tree on first use; without node or npm the
comparison is skipped with a note and only our figures are printed.
"""
import os
import subprocess
import sys
import tempfile

import fluent_syntax
from _npm_peer import npm_peer_modules
from _report import at_least, faster, figure, run

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "catalog_analysis_bench")
PEER_SCRIPT = os.path.join(ROOT, "bench", "fluent_syntax.js")
PEER_PACKAGE = fluent_syntax.PEER_PACKAGE
AGAINST_PEER = at_least(3)

GROUP = """## Section {n}: account and orders

# Greeting shown on the dashboard of section {n}.
# @param {str} $name - the user's display name
welcome-{n} = Welcome back, { $name }!
    .title = Your { -brand-name } dashboard
    .aria-label = Dashboard of { $name }

# @param {int} $count - unread messages
unread-{n} = { $count ->
    [0] You have no unread messages.
    [one] You have one unread message.
   *[other] You have { NUMBER($count, minimumFractionDigits: 0) } unread messages.
}

# @param {str} $order
# @param {str} $status
order-status-{n} = Order { $order } is { $status ->
        [shipped] on its way
        [delivered] delivered
       *[pending] being prepared
    }.

about-{n} =
    { -brand-name.gender ->
        [neuter] It keeps your data in one place.
       *[other] They keep your data in one place.
    }
    Read more in { welcome-{n}.title }, section { $section }.

footer-{n} = © { $year } { -brand-short }. All rights reserved. { "{" }braces{ "}" }
empty-title-{n} =
    .placeholder = Search orders…
    .title = { empty-title-{n}.placeholder }
-term-{n} = Section { $n } term
    .case = { $case ->
       *[nominative] term
        [genitive] term's
    }
"""


def catalog(size):
    return fluent_syntax.catalog(size, GROUP)


def measured(command):
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    output = process.stdout.read().decode()
    errors = process.stderr.read().decode()
    if status != 0:
        sys.exit(f"{' '.join(command[:2])} failed: {errors}")
    return output.split(), usage.ru_maxrss


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    modules = npm_peer_modules(PEER_PACKAGE, "@fluent/syntax")
    rows = []
    with tempfile.TemporaryDirectory() as directory:
        empty = os.path.join(directory, "empty.ftl")
        with open(empty, "wb") as handle:
            handle.write(fluent_syntax.HEADER.encode())
        ours_base = measured([EXECUTABLE, empty])[1]
        peer_base = measured(["node", "--expose-gc", PEER_SCRIPT, modules, empty])[1] if modules else 0
        for size in fluent_syntax.SIZES:
            path = os.path.join(directory, f"catalog-{size}.ftl")
            with open(path, "wb") as handle:
                handle.write(catalog(size))
            ours, ours_peak = measured([EXECUTABLE, path])
            theirs = peer_peak = None
            if modules is not None:
                theirs, peer_peak = measured(["node", "--expose-gc", PEER_SCRIPT, modules, path])
            rows.append((ours, ours_peak - ours_base, theirs, peer_peak and peer_peak - peer_base))
    print("catalog source analysis against @fluent/syntax parsing with spans: milliseconds (first run / best run), "
          "peak KB beyond an empty catalog; ours is N times faster (first run / best run)")
    print(f"{'bytes':>9} {'nelvo':>17} {'@fluent/syntax':>17} {'MB/s':>7} {'KB nelvo':>9} {'KB peer':>9}  ours faster")
    for ours, ours_peak, theirs, peer_peak in rows:
        size, first, best, rate = ours
        line = f"{size:>9} {float(first):8.2f} {float(best):8.2f}"
        if theirs is not None:
            _, peer_first, peer_best, _ = theirs
            line += (f" {float(peer_first):8.2f} {float(peer_best):8.2f} {float(rate):7.1f} {ours_peak:>9} "
                     f"{peer_peak:>9}  {figure(faster(float(first), float(peer_first)), digits=1)} / "
                     f"{figure(faster(float(best), float(peer_best)), AGAINST_PEER, f'{size} bytes', digits=1)}")
        else:
            line += f" {'-':>17} {float(rate):7.1f} {ours_peak:>9} {'-':>9}"
        print(line)


if __name__ == "__main__":
    run(main)
