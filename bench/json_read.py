"""The JSON reader and writer on compile requests, against the standard library's json module.

The documents are compile requests of several sizes: locales with fallbacks, packages with
export lists, and catalogs whose Fluent sources (line feeds, quotes, non-ASCII letters) make up
most of the bytes, as in real requests. Ours is timed in a C++ executable (a syntax-only pass, a
typed read into records, the canonical writing of those records); the anchor is json.loads
(CPython's C accelerator) building dicts and lists, and json.dumps writing them back compactly.
Prints MB/s for each (goal: reading at least 200 MB/s) and how many times faster ours is, then
the memory one read takes: ours as the heap its records hold (malloc's count), the anchor's as
the peak that tracemalloc traces while json.loads builds its objects.
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import tracemalloc

from _report import at_least, faster, figure, less_memory, run, sizes
from _timing import best_seconds

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "json_bench")
LOCALES = ["en", "de", "fr", "es", "pt-BR", "ja", "ar", "zh-Hant"]
WORDS = ["order", "total", "cart", "shipping", "zurück", "größe", "café", "naïve", "payé", "出荷", "合計", "name"]
READ_THROUGHPUT = at_least(200, " MB/s")


def fluent_source(rng, package, locale, messages):
    lines = [f"## {package} messages for {locale}", ""]
    for index in range(messages):
        word = rng.choice(WORDS)
        lines.append(f"# @param count int - how many {word}s")
        lines.append(f"{package}-{word}-{index} = {{ $count ->")
        lines.append(f"    [one] One \"{word}\" in your cart")
        lines.append(f"   *[other] {{ $count }} {word}s \\ in your cart")
        lines.append("}")
        lines.append(f"    .title = {word.capitalize()} {index}\t(see -brand)")
        lines.append("")
    return "\n".join(lines)


def compile_request(target_bytes, seed=7):
    rng = random.Random(seed)
    request = {
        "schema_version": 1,
        "active_locales": LOCALES,
        "fallbacks": {locale: ["en"] for locale in LOCALES[1:]},
        "packages": [],
        "catalogs": [],
    }
    size = 0
    package_index = 0
    while size < target_bytes:
        package = f"pkg{package_index}"
        request["packages"].append(
            {"name": package, "source_locale": "en", "exports": [f"{package}-{w}" for w in WORDS]})
        for precedence, locale in enumerate(LOCALES):
            source = fluent_source(rng, package, locale, 40)
            request["catalogs"].append({
                "path": f"{package}/{locale}/main.ftl", "package": package, "layer": "app",
                "precedence": precedence - 3, "locale": locale, "source": source,
                "missing_param_type": "warning",
            })
            size += len(source.encode()) + 150
        package_index += 1
    return json.dumps(request, ensure_ascii=False, indent=1)


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    texts = [compile_request(size) for size in sizes((100_000, 1_000_000, 10_000_000))]
    paths = []
    try:
        for text in texts:
            with tempfile.NamedTemporaryFile("wb", suffix=".json", delete=False) as handle:
                handle.write(text.encode())
                paths.append(handle.name)
        output = subprocess.run([EXECUTABLE, *paths], check=True, capture_output=True, text=True).stdout
    finally:
        for path in paths:
            os.unlink(path)
    print("JSON: compile requests; MB/s; ours is N times faster than the json module")
    print(f"{'size':>9} {'skip':>8} {'json.loads':>11} {'faster':>7} {'write':>8} {'json.dumps':>11} {'faster':>7}  "
          "read")
    peaks = []
    for text, line in zip(texts, output.splitlines()):
        size, skip_ms, read_ms, write_ms, written, peak = line.split()
        size = int(size)
        repeat = max(3, 20_000_000 // size)
        loads = best_seconds(lambda: json.loads(text), repeat)
        value = json.loads(text)
        dumps = best_seconds(lambda: json.dumps(value, ensure_ascii=False, separators=(",", ":")), repeat)
        rate = lambda seconds, nbytes=size: nbytes / seconds / 1e6
        skip, read, write = (float(x) / 1e3 for x in (skip_ms, read_ms, write_ms))
        print(f"{size / 1e6:7.2f}MB {rate(skip):8.0f} {rate(loads):11.0f} {faster(read, loads):6.1f}x "
              f"{rate(write, int(written)):8.0f} {rate(dumps, int(written)):11.0f} {faster(write, dumps):6.1f}x  "
              f"{figure(rate(read), READ_THROUGHPUT, f'{size / 1e6:.2f} MB read', digits=0)}")
        del value
        tracemalloc.start()
        json.loads(text)
        theirs_peak = tracemalloc.get_traced_memory()[1]
        tracemalloc.stop()
        peaks.append((size, int(peak), theirs_peak))
    print("memory of one read, MB (ours, json.loads'); ours takes N times less memory")
    for size, ours, theirs in peaks:
        print(f"{size / 1e6:7.2f}MB {ours / 1e6:8.1f} {theirs / 1e6:11.1f} {less_memory(ours, theirs):6.1f}x")


if __name__ == "__main__":
    run(main)
