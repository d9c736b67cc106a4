"""The Fluent resource parser against @fluent/syntax, the reference JavaScript parser, under node.

Both parse the same generated catalogs (about 64 KB, 256 KB and 1 MB) of the kind an application
ships: commented messages with variables, attributes, plural selects with NUMBER calls, terms
with attribute selectors, multi-line values and group comments. @fluent/syntax builds its tree
with spans on. Prints for each size the first run and the best of runs (milliseconds) of each
side, how many times faster ours is (goal: at least 5x on the best runs), and how much memory the
tree took on each side.

The peer is pinned and installed into the build tree on first use; without node or npm the
comparison is skipped with a note and only our figures are printed.
"""
import os
import subprocess
import sys
import tempfile

from _npm_peer import npm_peer_modules
from _report import at_least, faster, figure, run

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "fluent_syntax_bench")
PEER_SCRIPT = os.path.join(ROOT, "bench", "fluent_syntax.js")
PEER_PACKAGE = "@fluent/syntax@0.19.0"
AGAINST_PEER = at_least(5)

HEADER = """### Catalog of the example application.

-brand-name = Nelvo
    .gender = neuter
-brand-short = { -brand-name }

"""

GROUP = """## Section {n}: account and orders

# Greeting shown on the dashboard of section {n}.
# @param name (str) - the user's display name
welcome-{n} = Welcome back, { $name }!
    .title = Your { -brand-name } dashboard
    .aria-label = Dashboard of { $name }

# @param count (int) - unread messages
unread-{n} = { $count ->
    [0] You have no unread messages.
    [one] You have one unread message.
   *[other] You have { NUMBER($count, minimumFractionDigits: 0) } unread messages.
}

order-status-{n} = Order { $order } is { $status ->
        [shipped] on its way since { DATETIME($since, dateStyle: "medium") }
        [delivered] delivered
       *[pending] being prepared
    }.

about-{n} =
    { -brand-name.gender ->
        [neuter] It keeps your data in one place.
       *[other] They keep your data in one place.
    }
    Read more in the help centre, section { $section }.

    Questions? Write to "support@example.com".

footer-{n} = © { $year } { -brand-short }. All rights reserved. { "{" }braces{ "}" }
empty-title-{n} =
    .placeholder = Search orders…
    .title = Search
-term-{n} = Section { $n } term
    .case = { $case ->
       *[nominative] term
        [genitive] term's
    }
"""

SIZES = [64 * 1024, 256 * 1024, 1024 * 1024]


def catalog(size, group_template=GROUP):
    """About `size` bytes: the header, then numbered copies of the group template."""
    parts = [HEADER]
    total = len(HEADER.encode())
    n = 0
    while total < size:
        group = group_template.replace("{n}", str(n))
        parts.append(group)
        total += len(group.encode())
        n += 1
    return "".join(parts).encode()


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    modules = npm_peer_modules(PEER_PACKAGE, "@fluent/syntax")
    with tempfile.TemporaryDirectory() as directory:
        paths = []
        for size in SIZES:
            path = os.path.join(directory, f"catalog-{size}.ftl")
            with open(path, "wb") as handle:
                handle.write(catalog(size))
            paths.append(path)
        ours = subprocess.run([EXECUTABLE, *paths], check=True, capture_output=True, text=True).stdout.split("\n")
        theirs = None
        if modules is not None:
            theirs = subprocess.run(["node", "--expose-gc", PEER_SCRIPT, modules, *paths],
                                    check=True, capture_output=True, text=True).stdout.split("\n")
    print("fluent resource parse, milliseconds (first run / best run), tree memory in KB; "
          "ours is N times faster (first run / best run)")
    print(f"{'bytes':>9} {'nelvo':>17} {'@fluent/syntax':>17} {'MB/s':>7} {'KB nelvo':>9} {'KB peer':>9}  ours faster")
    for index in range(len(SIZES)):
        size, first, best, rate, tree = ours[index].split()
        line = f"{size:>9} {float(first):8.2f} {float(best):8.2f}"
        if theirs is not None:
            _, peer_first, peer_best, peer_tree = theirs[index].split()
            line += (f" {float(peer_first):8.2f} {float(peer_best):8.2f} {float(rate):7.1f} {tree:>9} "
                     f"{peer_tree:>9}  {figure(faster(float(first), float(peer_first)), digits=1)} / "
                     f"{figure(faster(float(best), float(peer_best)), AGAINST_PEER, f'{size} bytes', digits=1)}")
        else:
            line += f" {'-':>17} {float(rate):7.1f} {tree:>9} {'-':>9}"
        print(line)


if __name__ == "__main__":
    run(main)
