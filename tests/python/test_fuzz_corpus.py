"""The fuzzers' findings (tests/fuzz_corpus/<front end>/, one input a file), replayed through the
front end's Python entry points, each front end in a child process with a time bound per input:
a hang or crash that comes back fails here."""
import os
import pathlib
import select
import signal
import subprocess
import sys

import nelvo_core
import pytest

import fuzz_replay

CORPUS = pathlib.Path(__file__).resolve().parents[1] / "fuzz_corpus"
WORKER = pathlib.Path(fuzz_replay.__file__).resolve()
PACKAGE_ROOT = str(pathlib.Path(nelvo_core.__file__).resolve().parents[1])
SECONDS_PER_INPUT = 20  # generous: a finding that comes back hangs for good
# Inputs every replay runs before the corpus, so a front end is covered before it has findings.
PRELUDE = CORPUS / "_prelude"


def corpus_files(front_end):
    directory = CORPUS / front_end
    return sorted(path for path in directory.iterdir() if path.is_file()) if directory.is_dir() else []


def replay(front_end, paths):
    """Runs the worker over `paths`; None when every input ended, else what went wrong."""
    process = subprocess.Popen([sys.executable, str(WORKER), front_end, *map(str, paths)],
                               env=dict(os.environ, PYTHONPATH=PACKAGE_ROOT), start_new_session=True,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    current, pending = None, b""
    while True:
        ready, _, _ = select.select([process.stdout], [], [], SECONDS_PER_INPUT)
        if not ready:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            return f"{current}: no answer within {SECONDS_PER_INPUT} s"
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            break
        *lines, pending = (pending + chunk).split(b"\n")
        for line in lines:
            event, _, path = line.decode().partition(" ")
            current = path if event == "begin" else None
    _, err = process.communicate()
    if process.returncode != 0:
        return f"{current}: exit {process.returncode}\n{err.decode(errors='replace')[-3000:]}"
    return None


def test_every_corpus_directory_has_a_replay():
    directories = {path.name for path in CORPUS.iterdir() if path.is_dir() and path != PRELUDE}
    assert directories <= set(fuzz_replay.REPLAYS)


@pytest.mark.parametrize("front_end", sorted(fuzz_replay.REPLAYS))
def test_findings_stay_mended(front_end):
    paths = sorted(PRELUDE.iterdir()) + corpus_files(front_end)
    assert replay(front_end, paths) is None
