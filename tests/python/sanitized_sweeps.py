"""Whether this run is the address-sanitized one, and how much of a long sweep it takes.

A sweep over every input of a kind checks each answer in the normal run. Calls cost several times
more under the sanitizer, whose run looks for memory faults along the same paths: there a sweep
takes a fixed spread of one input in SWEEP_STRIDE.
"""
import os

SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")
SWEEP_STRIDE = 7 if SANITIZED else 1
