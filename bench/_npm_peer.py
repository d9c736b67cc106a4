"""Benchmark opponents from npm, installed on first use into the build tree (never by `make test`)."""

import os
import shutil
import subprocess

from _report import SMOKE

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER_PREFIX = os.path.join(ROOT, "build", "bench-npm")
PEER_MODULES = os.path.join(PEER_PREFIX, "node_modules")


def npm_peer_modules(package, module_path):
    """The node_modules directory holding `package` (a pinned "name@version"), installing it when
    missing; None, with a note, when node, npm or the package cannot be had."""
    name = package.rpartition("@")[0]
    if shutil.which("node") is None:
        print(f"note: node is not installed; {name} is not compared")
        return None
    if os.path.isdir(os.path.join(PEER_MODULES, module_path)):
        return PEER_MODULES
    if SMOKE:
        print(f"note: {name} is not installed; a smoke run installs nothing")
        return None
    if shutil.which("npm") is None:
        print(f"note: npm is not installed; {name} is not compared")
        return None
    installed = subprocess.run(
        ["npm", "install", "--prefix", PEER_PREFIX, "--no-audit", "--no-fund", "--no-save", package],
        capture_output=True, text=True)
    if installed.returncode != 0:
        print(f"note: could not install {package}; it is not compared\n{installed.stderr[-500:]}")
        return None
    return PEER_MODULES
