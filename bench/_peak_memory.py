"""Peak memory of one call, measured in a fresh interpreter so that nothing freed earlier is
reused: the growth of the process's peak resident size across the call, Python objects and
native allocations alike.

The peak is the interpreter's own high-water mark (VmHWM) where Linux gives it: getrusage's
ru_maxrss keeps the peak of the process image before exec, so a probe started by a benchmark that
has grown large would start above anything the call reaches and report no growth."""
import os
import subprocess
import sys

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)

PROBE = """
import gc, resource, sys
sys.path.insert(0, {bench!r})
def peak_kilobytes():
    try:
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
{setup}
gc.collect()
before = peak_kilobytes()
result = {call}
after = peak_kilobytes()
print((after - before) * 1024)
"""


def peak_bytes(setup, call):
    """Bytes by which the peak resident size grows while `call` (an expression) runs after `setup`."""
    environment = dict(os.environ, PYTHONPATH=os.path.join(ROOT, "python"))
    output = subprocess.run([sys.executable, "-c", PROBE.format(bench=BENCH, setup=setup, call=call)],
                            check=True, capture_output=True, text=True, env=environment).stdout
    return int(output)
