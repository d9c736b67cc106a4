"""What the two JavaScript oracles share: the corpus of the machine's Debian packages and a peer
process under node that answers one JSON line with one JSON line."""
import glob
import json
import os
import subprocess


def corpus_files(max_file_bytes, sample_files, full):
    paths = set()
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        with open(listing, encoding="utf-8", errors="replace") as lines:
            paths.update(line.strip() for line in lines if line.strip().endswith((".js", ".mjs")))
    files = sorted(path for path in paths if os.path.isfile(path) and os.path.getsize(path) <= max_file_bytes)
    return files if full else files[::max(1, len(files) // sample_files)]


class NodePeer:
    def __init__(self, arguments):
        self.process = subprocess.Popen(["node", *arguments], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, encoding="utf-8")

    def ask(self, request):
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def close(self):
        self.process.stdin.close()
        self.process.wait()
