"""Case scripts run in a child interpreter, so that a crash fails its case instead of ending the run."""
import os
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).parent


def child_stdout(script, *arguments, timeout=600, environment=None):
    """What `script` (a file of this folder, or a path) printed when run with `arguments` by a child
    interpreter that imports from where this one does, with `environment` added to this one's; the
    child must end normally."""
    child = subprocess.run([sys.executable, str(HERE / script), *arguments], capture_output=True, text=True,
                           env=os.environ | {"PYTHONPATH": os.pathsep.join(sys.path)} | (environment or {}),
                           timeout=timeout)
    assert child.returncode == 0, f"child ended with {child.returncode}: {child.stdout[-2000:]}{child.stderr[-2000:]}"
    return child.stdout
