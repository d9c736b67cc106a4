"""nelvo_core: the Python package around the native core `nelvo_core._native`."""

# The one place that holds the version; the package build reads it from here.
__version__ = "0.1.0"
