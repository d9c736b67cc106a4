"""Tables keyed by input text hash under a secret chosen once per process; no output may follow
it. The seed corpora of the fuzzers go through every front end in child processes under two
fixed secrets (NELVO_HASH_SEED, the test and debugging setting), and each input must give the
same outputs, refusals included, in both."""
import os
import pathlib
import subprocess
import sys

import pytest

import nelvo_core
import seed_outputs

WORKER = pathlib.Path(seed_outputs.__file__).resolve()
PACKAGE_ROOT = str(pathlib.Path(nelvo_core.__file__).resolve().parents[1])


def outputs_under(seed, front_end):
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([PACKAGE_ROOT, str(WORKER.parent)]))
    if seed is None:
        environment.pop("NELVO_HASH_SEED", None)
    else:
        environment["NELVO_HASH_SEED"] = seed
    done = subprocess.run([sys.executable, str(WORKER), front_end], env=environment, capture_output=True, text=True,
                          timeout=900)
    assert done.returncode == 0, done.stderr[-3000:]
    return dict(line.rsplit(" ", 1) for line in done.stdout.splitlines())


@pytest.mark.parametrize("front_end", sorted(seed_outputs.FRONT_ENDS))
def test_outputs_do_not_depend_on_the_hash_secret(front_end):
    first, second, chosen = (outputs_under(seed, front_end) for seed in ("1", "2", None))
    assert len(first) > 50
    assert first.keys() == second.keys() == chosen.keys()
    differing = [name for name in first if not first[name] == second[name] == chosen[name]]
    assert not differing, f"outputs that follow the secret: {differing[:10]}"


# ---- names that all collide under a known secret ----

MASK = (1 << 64) - 1


def spread(x):
    """splitmix64, as the module spreads a NELVO_HASH_SEED over a secret."""
    x = (x + 0x9E3779B97F4A7C15) & MASK
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & MASK
    return x ^ (x >> 31)


def rotl(x, bits):
    return ((x << bits) | (x >> (64 - bits))) & MASK


def sip_hash_1_3(k0, k1, data):
    v0, v1, v2, v3 = k0 ^ 0x736F6D6570736575, k1 ^ 0x646F72616E646F6D, k0 ^ 0x6C7967656E657261, k1 ^ 0x7465646279746573

    def rounds(count):
        nonlocal v0, v1, v2, v3
        for _ in range(count):
            v0 = (v0 + v1) & MASK; v1 = rotl(v1, 13) ^ v0; v0 = rotl(v0, 32)
            v2 = (v2 + v3) & MASK; v3 = rotl(v3, 16) ^ v2
            v0 = (v0 + v3) & MASK; v3 = rotl(v3, 21) ^ v0
            v2 = (v2 + v1) & MASK; v1 = rotl(v1, 17) ^ v2; v2 = rotl(v2, 32)

    whole = len(data) // 8 * 8
    words = [int.from_bytes(data[i:i + 8], "little") for i in range(0, whole, 8)]
    words.append(int.from_bytes(data[whole:], "little") | (len(data) & 0xFF) << 56)
    for word in words:
        v3 ^= word
        rounds(1)
        v0 ^= word
    v2 ^= 0xFF
    rounds(3)
    return v0 ^ v1 ^ v2 ^ v3


def colliding_names(count, bits, where):
    """`count` names whose keyed hash under NELVO_HASH_SEED=0 has the same low `bits` bits, of the
    hash itself ("low": the JavaScript name table) or of the 32 bits a hash index keeps ("index")."""
    k0, k1 = spread(0), spread(0x5851F42D4C957F2D)
    names, candidate = [], 0
    while len(names) < count:
        name = f"n{candidate}"
        candidate += 1
        h = sip_hash_1_3(k0, k1, name.encode())
        if where == "index":
            h ^= h >> 32
        if h & ((1 << bits) - 1) == 0:
            names.append(name)
    return names


# Each case: how the names (the last one written twice, when asked) become a call, and the table
# the names collide in: 150 names fill a hash index of 256 slots and a name table of 512.
COLLISION_CASES = {
    "safe_eval lambda parameters": ("index", 8, "lambda {names}: {last}", "safe_eval.safe_eval({text!r})",
                                    "SyntaxError"),
    "safe_eval keyword arguments": ("index", 8, "f({keywords})", "safe_eval.safe_eval({text!r})", "SyntaxError"),
    "JavaScript let declarations": ("low", 9, "let {names}; {last};",
                                    "template_parser.analyze_component_source({text!r})", "(False"),
    "catalog message identifiers": ("index", 8, "{messages}",
                                    "json.loads(i18n.CatalogCompiler().compile(request({text!r})).artifact_json())"
                                    "['manifest']", "I18nCompileError"),
}
CHILD = """
import json
from nelvo_core._native import i18n, safe_eval, template_parser

def request(source):
    return json.dumps({{"schema_version": 1, "active_locales": ["en"],
                       "packages": [{{"name": "app", "source_locale": "en"}}],
                       "catalogs": [{{"path": "app/en.ftl", "package": "app", "layer": "base", "precedence": 0,
                                      "locale": "en", "source": source}}]}})

try:
    print(repr({call}))
except Exception as error:
    print(type(error).__name__, getattr(error, "code", ""), error)
"""


def answer_under(seed, call):
    environment = dict(os.environ, PYTHONPATH=PACKAGE_ROOT, NELVO_HASH_SEED=seed)
    done = subprocess.run([sys.executable, "-c", CHILD.format(call=call)], env=environment, capture_output=True,
                          text=True, timeout=600)
    assert done.returncode == 0, done.stderr[-3000:]
    return done.stdout


@pytest.mark.parametrize("case", sorted(COLLISION_CASES))
@pytest.mark.parametrize("repeated", [False, True])
def test_tables_answer_right_when_every_name_collides(case, repeated):
    where, bits, shape, call, refusal = COLLISION_CASES[case]
    names = colliding_names(150, bits, where)
    written = names + names[-1:] if repeated else names
    text = shape.format(names=", ".join(written), last=names[-1], keywords=", ".join(f"{n}=0" for n in written),
                        messages="".join(f"{n} = x\n" for n in written))
    flooded = answer_under("0", call.format(text=text))
    assert flooded == answer_under("1", call.format(text=text))
    assert flooded.startswith(refusal) == repeated, flooded[:300]


def test_the_collision_search_hashes_as_the_module_does():
    # CPython's bytes hash is SipHash-1-3 too, under a key of zero bits with PYTHONHASHSEED=0.
    assert sip_hash_1_3(0, 0, b"abcdefgh") == 0x3F7B849C0B8E35EA
    assert sip_hash_1_3(0, 0, b"hello world, 0123456789") == 0xF1A974838919F6C4
