#!/usr/bin/env python3
"""Search of a maximal book for an absent text: the reader in the script host and in
a terminal, beside less searching the exported text of the same book, in one run.

Runs build/bin/search_export_bench (which also leaves the exported book in a file),
writes the book's own program with it, and drives that program and less in a
pseudo-terminal of 80 x 25. The reader: F, the text, Enter, then the time from G to
the failure message. less: "/zqxjv", then the time from Enter to "Pattern not
found", then "g" back to the top. Prints the medians side by side.

  bench/search_vs_less.py [build/bin/search_export_bench] [rounds]
"""
import fcntl
import json
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import termios
import time

ABSENT = "zqxjv"


def read_until(fd, marker, timeout=10.0):
    """Reads the pty until marker has appeared; returns the time it appeared."""
    seen = b""
    deadline = time.monotonic() + timeout
    while marker not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"less did not show {marker!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
            seen = seen[-4096:]
    return time.monotonic()


def drain(fd, quiet=0.2):
    while select.select([fd], [], [], quiet)[0]:
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return


def time_less(path, rounds):
    pid, fd = spawn(["less", path], {"LESS": "", "LESSOPEN": "", "LESSHISTFILE": "-"})
    drain(fd, 0.5)
    times = []
    for _ in range(rounds):
        os.write(fd, ("/" + ABSENT).encode())
        drain(fd, 0.05)  # the prompt echo, before the clock starts
        start = time.monotonic()
        os.write(fd, b"\r")
        end = read_until(fd, b"Pattern not found")
        times.append(end - start)
        os.write(fd, b"g")  # back to the top for the next round
        drain(fd, 0.05)
    # The round trip of a command that searches nothing: "=" shows the file's name.
    trips = []
    for _ in range(rounds):
        start = time.monotonic()
        os.write(fd, b"=")
        end = read_until(fd, b"byte")
        trips.append(end - start)
        os.write(fd, b"g")
        drain(fd, 0.05)
    os.write(fd, b"q")
    os.waitpid(pid, 0)
    return times, trips


def spawn(argv, env_extra):
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, dict(os.environ, TERM="xterm", **env_extra))
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def time_reader(program, rounds):
    """The book's program in the terminal host: F, the text, Enter, then the clock
    runs from G until the failure message shows. Also the round trip of F alone
    (until its prompt shows), which searches nothing."""
    pid, fd = spawn([program], {"OCTAVO_ROWS": "25"})
    drain(fd, 0.5)
    times, trips = [], []
    for i in range(rounds):
        start = time.monotonic()
        os.write(fd, b"f")
        trips.append(read_until(fd, b"find:") - start)
        drain(fd, 0.05)
        os.write(fd, (ABSENT if i == 0 else "").encode() + b"\r")
        read_until(fd, b"search?")
        drain(fd, 0.05)
        start = time.monotonic()
        os.write(fd, b"g")
        times.append(read_until(fd, b"search unsuccessful") - start)
        drain(fd, 1.7)  # the message's pause, and the status lines back
    os.write(fd, b"q")
    os.waitpid(pid, 0)
    return times, trips


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/bin/search_export_bench"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    path = os.environ.get("OCTAVO_BENCH_EXPORT_FILE", "/tmp/octavo-bench-export.txt")
    out = subprocess.run([bench, "--benchmark_format=json"], check=True,
                         capture_output=True, text=True,
                         env=dict(os.environ, OCTAVO_BENCH_EXPORT_FILE=path)).stdout
    results = {b["name"]: b for b in json.loads(out)["benchmarks"]}

    def us(name):
        b = results[name]
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        return b["real_time"] * scale

    program = "/tmp/octavo-bench-reader"
    subprocess.run([bench, "--write-reader", program], check=True)
    rtimes, rtrips = time_reader(program, min(rounds, 10))
    reader_us = statistics.median(rtimes) * 1e6
    reader_trip_us = statistics.median(rtrips) * 1e6
    times, trips = time_less(path, rounds)
    less_us = statistics.median(times) * 1e6
    trip_us = statistics.median(trips) * 1e6
    size = os.path.getsize(path)
    print(f"book: {int(results['BM_FindAbsentScan']['lines'])} lines, 64512-byte text block; "
          f"exported text {size} bytes")
    rows = [
        ("reader, script host: start, F, scan, message, q", us("BM_FindAbsentWholeProgram")),
        ("reader, script host: the scan alone", us("BM_FindAbsentScan")),
        ("reader in a pty: G to the failure message (median)", reader_us),
        ("reader in a pty: F to its prompt, no search (median)", reader_trip_us),
        ("less in a pty: / to \"Pattern not found\" (median)", less_us),
        ("less in a pty: \"=\" round trip, no search (median)", trip_us),
        ("reader, script host: export of the whole book", us("BM_ExportWholeBook")),
    ]
    for what, t in rows:
        print(f"  {what:<52} {t:10.0f} us")
    print(f"  less / reader, script host: {less_us / us('BM_FindAbsentWholeProgram'):.1f}; "
          f"less / reader, both in a pty: {less_us / reader_us:.1f}")


if __name__ == "__main__":
    main()
