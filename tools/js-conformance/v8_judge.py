"""V8's verdict on module texts through Debian's nodejs (tools/js-oracle/v8.mjs), in batches."""
import pathlib
import shutil
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "python"))

import js_corpus  # noqa: E402

ORACLE = ROOT / "tools" / "js-oracle" / "v8.mjs"
BATCH = 256


def verdicts(texts):
    """For each text: True (V8 compiles it as a module), the SyntaxError message, or None (V8 gave up)."""
    if shutil.which("node") is None:
        raise SystemExit("node is not installed: ./.ci/install-packages nodejs")
    peer = js_corpus.NodePeer(["--experimental-vm-modules", "--no-warnings", "--stack-size=4000", str(ORACLE)])
    try:
        answers = []
        for start in range(0, len(texts), BATCH):
            answers.extend(peer.ask({"modules": texts[start:start + BATCH]}))
        return answers
    finally:
        peer.close()
