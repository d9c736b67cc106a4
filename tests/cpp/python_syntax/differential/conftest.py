"""The probe: our parser behind a pipe, for comparison with CPython's own."""

import json
import os
import subprocess

import pytest


class Probe:
    def __init__(self, path):
        self.path = path

    def run(self, sources):
        """Parses every source with our parser; one result dict per source."""
        payload = b"".join(b"%d\n" % len(data) + data for data in (s.encode("utf-8", "surrogatepass") for s in sources))
        done = subprocess.run([self.path], input=payload, capture_output=True, check=True, timeout=600)
        results = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
        assert len(results) == len(sources)
        return results

    def one(self, source):
        return self.run([source])[0]


@pytest.fixture(scope="session")
def probe():
    path = os.environ.get("PYTHON_SYNTAX_PROBE")
    if not path:
        pytest.skip("PYTHON_SYNTAX_PROBE is not set (ctest sets it)")
    return Probe(path)
