"""The tests of a local test262 copy that apply to a strict module body, as the analyses read them.

A test flagged `module` is a whole module: `analyze_component_source` reads it unchanged. Any other
test is a statement list: `analyze_browser_source` reads it in statement mode, inside the async
function it wraps statements in. Tests that must run as sloppy scripts (`noStrict`), scripts whose
text must stand alone (`raw`: a hashbang or a directive prologue means nothing inside the wrapper;
a raw module is read unchanged and stays), and module fixtures (`_FIXTURE`, imported by other
tests, no tests of their own) are left out here; features V8 cannot read are left out by the
caller, which asks V8.
"""
import dataclasses
import json
import pathlib
import re

STATEMENT_PREFIX = "async function __nelvo_browser_expression__() {\n"
STATEMENT_SUFFIX = "\n}"

FRONTMATTER = re.compile(r"/\*---(.*?)---\*/", re.DOTALL)
INLINE_LIST = re.compile(r"^(\w+):\s*\[(.*?)\]\s*$")


@dataclasses.dataclass
class Test:
    path: str         # relative to the suite's test/language directory
    source: str       # the file's text, byte for byte (line ends kept)
    flags: frozenset
    features: frozenset
    negative_phase: str | None  # "parse", "resolution", "runtime" or None

    @property
    def mode(self):
        return "module" if "module" in self.flags else "statement"

    @property
    def text(self):
        """Exactly what the analysis parses, and what V8 judges."""
        if self.mode == "module":
            return self.source
        return STATEMENT_PREFIX + self.source + STATEMENT_SUFFIX

    @property
    def expected_to_parse(self):
        return self.negative_phase != "parse"


def frontmatter_fields(source):
    """flags, features and the negative phase of a test's front matter (a small YAML subset)."""
    match = FRONTMATTER.search(source)
    fields = {"flags": [], "features": []}
    phase = None
    if match is None:
        return fields, phase
    current = None
    for line in match.group(1).splitlines():
        inline = INLINE_LIST.match(line)
        if inline and inline.group(1) in fields:
            fields[inline.group(1)] = [item.strip() for item in inline.group(2).split(",") if item.strip()]
            current = None
            continue
        stripped = line.strip()
        if not line[:1].isspace() and stripped.endswith(":"):
            current = stripped[:-1]
            continue
        if not line[:1].isspace():
            current = None
            continue
        if current in fields and stripped.startswith("- "):
            fields[current].append(stripped[2:].strip())
        elif current == "negative" and stripped.startswith("phase:"):
            phase = stripped.split(":", 1)[1].strip()
    return fields, phase


def read_suite(test262_dir):
    """(tests, left_out): every test of test/language, and the paths left out by flag, per reason."""
    root = pathlib.Path(test262_dir) / "test" / "language"
    if not root.is_dir():
        raise SystemExit(f"no test/language under {test262_dir}: TEST262_DIR must name a test262 checkout")
    tests = []
    left_out = {"sloppy only (noStrict)": [], "raw scripts": [], "module fixtures": [], "not UTF-8": []}
    for path in sorted(root.rglob("*.js")):
        relative = str(path.relative_to(root))
        if "_FIXTURE" in path.name:
            left_out["module fixtures"].append(relative)
            continue
        try:
            source = path.read_bytes().decode("utf-8")
        except UnicodeDecodeError:
            left_out["not UTF-8"].append(relative)
            continue
        fields, phase = frontmatter_fields(source)
        flags = frozenset(fields["flags"])
        if "noStrict" in flags:
            left_out["sloppy only (noStrict)"].append(relative)
            continue
        if "raw" in flags and "module" not in flags:
            left_out["raw scripts"].append(relative)
            continue
        tests.append(Test(relative, source, flags, frozenset(fields["features"]), phase))
    return tests, left_out


def test_class(path, depth=3):
    """The directory a test sits in, cut to `depth` levels: the unit the tables count by."""
    parts = path.split("/")[:-1]
    return "/".join(parts[:depth]) or "."


def write_json_lines(path, entries):
    """The listings of the conformance tools: one JSON object a line, text kept readable."""
    with open(path, "w", encoding="utf-8") as listing:
        for entry in entries:
            listing.write(json.dumps(entry, ensure_ascii=False) + "\n")
