"""nelvo_core: the Python package around the native core `nelvo_core._native`."""
