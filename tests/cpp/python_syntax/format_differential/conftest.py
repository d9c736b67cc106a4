"""The probe: our expression formatter behind a pipe, for comparison with CPython."""

import json
import os
import subprocess

import pytest


class Probe:
    def __init__(self, path):
        self.path = path

    def run(self, records):
        """Answers (command, text) records; one result dict per record."""
        payload = b"".join(
            b"%s %d\n" % (command.encode(), len(data)) + data
            for command, data in ((c, t.encode("utf-8", "surrogatepass")) for c, t in records))
        done = subprocess.run([self.path], input=payload, capture_output=True, check=True, timeout=900)
        results = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
        assert len(results) == len(records)
        return results

    def format(self, sources, width, ending="n"):
        return self.run([(f"F{width},{ending}", source) for source in sources])

    def one(self, command, text):
        return self.run([(command, text)])[0]


@pytest.fixture(scope="session")
def probe():
    path = os.environ.get("PYTHON_FORMAT_PROBE")
    if not path:
        pytest.skip("PYTHON_FORMAT_PROBE is not set (ctest sets it)")
    return Probe(path)
