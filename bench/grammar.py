"""Recognition throughput of the template grammar (the PEG recogniser alone, no tree building).

Builds a realistic template of a few hundred KB (markup, attributes, interpolations with
strings and nested braces, template and HTML comments, raw-text elements, raw blocks), then
recognises it and 4x, 16x and 64x copies of it. Prints MB/s (goal: at least 150 at every size)
and the work per byte, which must stay flat as the text grows.
"""
import os
import random
import subprocess
import sys
import tempfile

from _report import at_least, figure, run

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "grammar_bench")
THROUGHPUT = at_least(150, " MB/s")


def section(rng, index):
    name = rng.choice(["item", "user", "row", "entry", "product"])
    return f"""
<section class="card card-{index}" id="s{index}" data-index='{index}' #n-key={index}>
  {{# section {index}: {name} listing #}}
  <!-- rendered for {{{{ {name}.id }}}} -->
  <h2 class="title">{{{{ {name}.title | upper }}}}</h2>
  <n-if cond="{name}.visible and not hidden">
    <p>Dear {{{{ {name}.name if {name} else 'guest' }}}}, you have {{{{ len({name}.items) }}}} items &amp; 3 < 4.</p>
  </n-if>
  <n-else><p>Nothing to show.</p></n-else>
  <ul>
    <n-for each="entry in {name}.entries">
      <li class="{{{{ 'odd' if loop.index % 2 else 'even' }}}}" {{# row #}}>
        <a href="/{name}/{{{{ entry.slug }}}}" title="{{{{ entry.title }}}}">{{{{ entry.label }}}}</a>
        <span>{{{{ {{'price': entry.price, 'tax': {{'rate': 0.2}}}}['price'] }}}}</span>
      </li>
    </n-for>
  </ul>
  <img src=/static/{index}.png alt="picture {index}"/><br/>
  <input type=text name=q value="{{{{ query }}}}" disabled>
  <textarea name=notes rows=3>{{{{ notes }}}} and some text</textarea>
  <script type="module">
    const data = {{{{ json({name}) }}}};
    if (data.count < 10 && data.ok) {{ render("</div>", data); }}
  </script>
  <style>.card-{index} {{ color: #{index % 10}{index % 10}{index % 10}; }}</style>
  <n-raw>{{{{ raw {index} }}}} <b>not parsed</b></n-raw>
  <n-fill name="footer" data="{{ a, b as c, **rest }}">{{{{ f"{{a!r}}" # note
  }}}}</n-fill>
  <p>Plain text with {{single}} braces, x }}}} y and #}} markers, {index} times over.</p>
</section>
"""


def build_template(target_bytes):
    rng = random.Random(1)
    parts = ["<!DOCTYPE html>\n<html lang=\"en\">\n<head><title>{{ page.title }}</title></head>\n<body>\n"]
    size = len(parts[0])
    index = 0
    while size < target_bytes:
        piece = section(rng, index)
        parts.append(piece)
        size += len(piece)
        index += 1
    parts.append("</body>\n</html>\n")
    return "".join(parts)


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    template = build_template(300_000)
    with tempfile.NamedTemporaryFile("w", suffix=".html", delete=False, encoding="utf-8") as handle:
        handle.write(template)
        path = handle.name
    try:
        output = subprocess.run([EXECUTABLE, path, "1", "4", "16", "64"], check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    print("template grammar: recognition from `template`")
    print(f"{'copies':>6} {'bytes':>10} {'nodes':>10} {'steps/byte':>11}  throughput")
    rows = [line.split() for line in output.strip().splitlines()]
    for copies, size, rate, nodes, steps in rows:
        print(f"{copies:>6} {size:>10} {nodes:>10} {steps:>11}  "
              f"{figure(float(rate), THROUGHPUT, f'{copies} copies', digits=1)}")
    base_rate = float(rows[0][2])
    base_steps = float(rows[0][4])
    for copies, _, rate, _, steps in rows[1:]:
        print(f"{copies}x vs 1x: throughput ratio {float(rate) / base_rate:.2f}, steps per byte ratio "
              f"{float(steps) / base_steps:.2f}")


if __name__ == "__main__":
    run(main)
