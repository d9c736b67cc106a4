"""The probe: the template compiler behind a pipe, printing each template's generated code in
one expression and in statements."""

import json
import os
import subprocess

import pytest


class Probe:
    def __init__(self, path):
        self.path = path

    def run(self, templates):
        """One result dict per template (see compile_probe.cc)."""
        payload = b"".join(b"%d\n" % len(data) + data for data in (t.encode() for t in templates))
        done = subprocess.run([self.path], input=payload, capture_output=True, check=True, timeout=600)
        results = [json.loads(line) for line in done.stdout.decode().split("\n") if line]
        assert len(results) == len(templates)
        return results


@pytest.fixture(scope="session")
def probe():
    path = os.environ.get("TEMPLATE_COMPILE_PROBE")
    if not path:
        pytest.skip("TEMPLATE_COMPILE_PROBE is not set (ctest sets it)")
    return Probe(path)
