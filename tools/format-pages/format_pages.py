"""format_template over the HTML pages of the machine's documentation: the pages of Debian
packages (/usr/share/doc, /usr/share/gtk-doc), of node's and npm's docs, and, when rustc is
installed, a sample of its toolchain's generated documentation (pages chosen by a hash of their
path, and its largest pages). Each page is formatted in a process of its own, with a limit on its
time and address space, so a page that runs away is counted, not waited for.

Prints how many pages were tried, formatted, refused (by code) and cut off, the growth of the
formatted pages (output bytes over input bytes), the deepest indentation, the slowest page per
byte, and every refusal other than a page that is no template. With --baseline DIR (the directory
holding an earlier build's nelvo_core package), also how many pages both builds format and how
many of those come out byte-identical. With --embedded, every formatted page with script or style
bodies also goes through prepare_embedded_format and finish_embedded_format with a provider that
gives every body back as it was offered; it counts the pages that finish, those refused, and those
whose composed page is not a fixed point of format_template or of the protocol itself.

Usage: format_pages.py [--baseline DIR] [--embedded] [--jobs N] [--seconds S] [--rust-sample N]
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOC_ROOTS = ["/usr/share/doc", "/usr/share/gtk-doc", "/usr/lib/node_modules"]
ADDRESS_SPACE = 4 * 2**30

# Formats one page in this process; prints one JSON line. argv: page, output file or "", and
# "embedded" to run the protocol too.
PROBE = """
import json, resource, sys, time
resource.setrlimit(resource.RLIMIT_AS, ({limit}, {limit}))
from nelvo_core._native import template_formatter
path, keep, embedded = sys.argv[1], sys.argv[2], sys.argv[3] == "embedded"
with open(path, encoding="utf-8", errors="replace") as handle:
    text = handle.read()
row = {{"in": len(text.encode())}}
start = time.perf_counter()
try:
    out = template_formatter.format_template(text)
    lines = out.split("\\n")
    row.update(status="formatted", out=len(out.encode()),
               indent=max(len(line) - len(line.lstrip(" ")) for line in lines))
    if keep:
        with open(keep, "w", encoding="utf-8") as handle:
            handle.write(out)
except template_formatter.TemplateFormatError as error:
    row.update(status=error.code, message=error.message[:200])
except MemoryError as error:
    row.update(status="MemoryError", message=str(error))
row["seconds"] = time.perf_counter() - start

def finish_as_offered(source):
    plan = template_formatter.prepare_embedded_format(source)
    replies = [("formatted", plan.id, r[0], r[4], None, None) for r in plan.requests]
    return plan, template_formatter.finish_embedded_format(plan, replies)[0]

if embedded and row["status"] == "formatted":
    try:
        plan, composed = finish_as_offered(text)
        if plan.requests:
            row["embedded"] = "finished"
            if template_formatter.format_template(composed) != composed:
                row["embedded"] = "not a fixed point of format_template"
            elif finish_as_offered(composed)[1] != composed:
                row["embedded"] = "not a fixed point of the protocol"
    except template_formatter.TemplateFormatError as error:
        row.update(embedded=error.code, embedded_message=f"{{error.message[:200]}} at {{error.range}}")
print(json.dumps(row))
"""


def html_files(root):
    found = []
    for directory, _, names in os.walk(root):
        found += [os.path.join(directory, name) for name in names if name.endswith((".html", ".htm"))]
    return found


def pages(rust_sample):
    listed = sorted({path for root in DOC_ROOTS for path in html_files(root)})
    rustc = shutil.which("rustc")
    if rustc and rust_sample:
        sysroot = subprocess.run([rustc, "--print", "sysroot"], capture_output=True, text=True).stdout.strip()
        rust = html_files(os.path.join(sysroot, "share", "doc", "rust", "html"))
        sample = sorted(rust, key=lambda path: hashlib.sha256(path.encode()).hexdigest())[:rust_sample]
        largest = sorted(rust, key=lambda path: (-os.path.getsize(path), path))[:20]
        listed += sample + [path for path in largest if path not in sample]
    return listed


def format_page(package_dir, path, keep, seconds, embedded):
    environment = dict(os.environ, PYTHONPATH=package_dir)
    probe = PROBE.format(limit=ADDRESS_SPACE)
    # The protocol and its checks format the page up to six times more.
    seconds = seconds * 7 if embedded else seconds
    try:
        run = subprocess.run([sys.executable, "-c", probe, path, keep, "embedded" if embedded else ""],
                             capture_output=True, text=True,
                             env=environment, timeout=seconds)
    except subprocess.TimeoutExpired:
        return {"status": "cut off", "seconds": seconds}
    if run.returncode != 0 or not run.stdout.strip():
        return {"status": f"crashed ({run.returncode})", "message": run.stderr[-200:]}
    return json.loads(run.stdout.strip().splitlines()[-1])


def format_all(package_dir, paths, jobs, seconds, keep_dir, embedded):
    def one(path):
        keep = os.path.join(keep_dir, hashlib.sha256(path.encode()).hexdigest()) if keep_dir else ""
        return dict(format_page(package_dir, path, keep, seconds, embedded), path=path, keep=keep)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        return list(pool.map(one, paths))


def report(rows):
    counts = {}
    for row in rows:
        counts[row["status"]] = counts.get(row["status"], 0) + 1
    print(f"pages tried: {len(rows)}; " + ", ".join(f"{status}: {n}" for status, n in sorted(counts.items())))
    done = [row for row in rows if row["status"] == "formatted"]
    if not done:
        return
    growth = sorted(row["out"] / row["in"] for row in done)
    print(f"output bytes over input bytes: median {growth[len(growth) // 2]:.2f}, largest {growth[-1]:.2f}; "
          f"over 1.5: {sum(g > 1.5 for g in growth)}, over 2: {sum(g > 2 for g in growth)}")
    deepest = max(done, key=lambda row: row["indent"])
    print(f"deepest indentation: {deepest['indent']} ({deepest['path']})")
    large = [row for row in done if row["in"] >= 100_000]
    if large:
        slowest = max(large, key=lambda row: row["seconds"] / row["in"])
        print(f"slowest page of 100 KB or more: {1e6 * slowest['seconds'] / slowest['in']:.2f} s per MB "
              f"({slowest['in']} bytes, {slowest['path']})")
    for row in rows:
        if row["status"] not in ("formatted", "nelvo.format.syntax"):
            print(f"  {row['status']}: {row['path']} {row.get('message', '')}")
    report_embedded([row for row in done if "embedded" in row])


def report_embedded(rows):
    if not rows:
        return
    counts = {}
    for row in rows:
        counts[row["embedded"]] = counts.get(row["embedded"], 0) + 1
    print(f"embedded protocol, bodies given back as offered: pages with script or style bodies: {len(rows)}; "
          + ", ".join(f"{status}: {n}" for status, n in sorted(counts.items())))
    for row in rows:
        if row["embedded"] != "finished":
            print(f"  {row['embedded']}: {row['path']} {row.get('embedded_message', '')}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--baseline", help="the directory holding an earlier build's nelvo_core package")
    parser.add_argument("--embedded", action="store_true",
                        help="also finish the embedded-format protocol with bodies given back as offered")
    parser.add_argument("--jobs", type=int, default=max(1, len(os.sched_getaffinity(0)) // 2))
    parser.add_argument("--seconds", type=float, default=120)
    parser.add_argument("--rust-sample", type=int, default=250)
    arguments = parser.parse_args()
    paths = pages(arguments.rust_sample)
    with tempfile.TemporaryDirectory() as ours_dir, tempfile.TemporaryDirectory() as theirs_dir:
        keep = ours_dir if arguments.baseline else None
        rows = format_all(os.path.join(ROOT, "python"), paths, arguments.jobs, arguments.seconds, keep,
                          arguments.embedded)
        report(rows)
        if not arguments.baseline:
            return
        earlier = format_all(arguments.baseline, paths, arguments.jobs, arguments.seconds, theirs_dir,
                             arguments.embedded)
        print("\nthe earlier build:")
        report(earlier)
        both = [(a, b) for a, b in zip(rows, earlier) if a["status"] == b["status"] == "formatted"]
        same = 0
        for a, b in both:
            with open(a["keep"], encoding="utf-8") as x, open(b["keep"], encoding="utf-8") as y:
                same += x.read() == y.read()
        print(f"\nformatted by both: {len(both)}; byte-identical: {same}")


if __name__ == "__main__":
    main()
