#!/usr/bin/env python3
# Memory and time of `octavo build --volumes` on the sources that cost it most for their
# size: the smallest Markdown blocks repeated up to the source limit (a one-letter
# paragraph, soft-broken line, emphasis, table cell, list nested four deep), plain
# prose, 50,000 footnotes and many short sections. Each is built under /usr/bin/time -v
# and its peak resident memory and wall time printed as a Markdown table row.
#
#   python3 bench/octavo_build_sizes.py build/bin/octavo [MEGABYTES]
import os
import subprocess
import sys
import tempfile

FRONT = "---\ntitle: T\n---\n"


def repeated(unit, size):
    return FRONT + unit * ((size - len(FRONT)) // len(unit))


def sources(size):
    yield "one-letter paragraphs (`a` and an empty line)", repeated("a\n\n", size)
    yield "one-letter lines of one paragraph", repeated("a\n", size)
    yield "emphasised letters (`*a* `)", repeated("*a* ", size)
    yield "a table of one-letter cells", repeated("|a|a|a|a|a|a|a|a|\n|-|-|-|-|-|-|-|-|\n", size)
    yield "lists nested four deep (`- - - - a`)", repeated("- - - - a\n", size)
    yield "prose", repeated("The harbour lamp burned all night, and the bell rang in the mist. ",
                            size)
    notes = "".join("w[^%d] " % k for k in range(50000)) + "\n\n"
    notes += "".join("[^%d]: n\n\n" % k for k in range(50000))
    yield "50,000 footnotes (1.1 MB)", FRONT + notes
    yield "11,000 sections (`# Hn`, `x`)", FRONT + "".join(
        "# H%d\n\nx\n\n" % k for k in range(11000))


def measure(octavo, source, folder):
    path = os.path.join(folder, "book.md")
    with open(path, "w") as f:
        f.write(source)
    run = subprocess.run(["/usr/bin/time", "-v", octavo, "build", path, "--volumes", "-o",
                          os.path.join(folder, "book")], capture_output=True, text=True)
    fields = dict(line.strip().rsplit(": ", 1) for line in run.stderr.splitlines()
                  if ": " in line and line.startswith("\t"))
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    wall = fields.get("Elapsed (wall clock) time (h:mm:ss or m:ss)", "?")
    peak = int(fields.get("Maximum resident set size (kbytes)", "0")) // 1024
    said = run.stdout.strip() or run.stderr.splitlines()[0]
    return run.returncode, wall, peak, said.replace(folder + "/", "")


def main():
    octavo = sys.argv[1]
    size = int(float(sys.argv[2] if len(sys.argv) > 2 else 3) * (1 << 20)) - 1
    print("| source (%.1f MB unless said) | exit | wall | peak memory | result |" %
          (size / (1 << 20)))
    print("|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        for name, source in sources(size):
            code, wall, peak, said = measure(octavo, source, folder)
            print("| %s | %d | %s | %d MB | %s |" % (name, code, wall, peak, said[:60]))


main()
