"""Peak memory of one call, measured in a fresh interpreter so that nothing freed earlier is
reused: the growth of the process's peak resident size across the call, Python objects and
native allocations alike."""
import os
import subprocess
import sys

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)

PROBE = """
import gc, resource, sys
sys.path.insert(0, {bench!r})
{setup}
gc.collect()
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
result = {call}
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print((after - before) * 1024)
"""


def peak_bytes(setup, call):
    """Bytes by which the peak resident size grows while `call` (an expression) runs after `setup`."""
    environment = dict(os.environ, PYTHONPATH=os.path.join(ROOT, "python"))
    output = subprocess.run([sys.executable, "-c", PROBE.format(bench=BENCH, setup=setup, call=call)],
                            check=True, capture_output=True, text=True, env=environment).stdout
    return int(output)
