"""The build step of the nelvo_core package: the project's CMake build of `_native`, in Release.

Installing: `pip install --no-build-isolation .`; a wheel: `python3 -m build --no-isolation --wheel`.
The package's metadata lives in pyproject.toml, its version in python/nelvo_core/__init__.py.

The extension is built in a Release tree of its own under setuptools' build directory, so
repeated builds are incremental and the checkout's own module is never replaced. When
NELVO_CMAKE_BUILD_DIR names an already configured tree, `_native` is built there instead: the
tests package the tree they have just built rather than compiling the project a second time.
"""
import os
import shutil
import subprocess
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE_DIR = Path(__file__).resolve().parent


class CMakeExtensionBuild(build_ext):
    def build_extension(self, extension):
        tree = os.environ.get("NELVO_CMAKE_BUILD_DIR")
        tree = Path(tree).resolve() if tree else self.configure_release_tree()
        # As many compilers as the cores this process may run on (`taskset`, a container's limit), and
        # ninja's progress lines, which `pip install -v` shows as they come.
        jobs = len(os.sched_getaffinity(0))
        print(f"building _native in {tree} with {jobs} jobs", flush=True)
        subprocess.run(["cmake", "--build", str(tree), "--target", "_native", "-j", str(jobs)], check=True)
        # CMake writes the module's path there when it generates the tree.
        built = Path((tree / "native_module_path.txt").read_text())
        destination = Path(self.get_ext_fullpath(extension.name))
        if built.name != destination.name:
            raise RuntimeError(f"CMake built {built.name} for another interpreter than this one ({destination.name})")
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, destination)
        # Debug information is 95% of the file; the dynamic symbols the interpreter needs stay.
        subprocess.run(["strip", "--strip-unneeded", str(destination)], check=True)

    def configure_release_tree(self):
        tree = Path(self.build_temp).resolve() / "cmake-release"
        subprocess.run(["cmake", "-S", str(SOURCE_DIR), "-B", str(tree), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        f"-DNELVO_PACKAGE_DIR={tree / 'package'}"], check=True)
        return tree


setup(
    ext_modules=[Extension("nelvo_core._native", sources=[])],
    cmdclass={"build_ext": CMakeExtensionBuild},
)
