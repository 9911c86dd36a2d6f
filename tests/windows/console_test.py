#!/usr/bin/python3
"""The Windows edition under Wine, beside the Linux edition, both in tmux.

The same book is built for linux-x86_64 and windows-x86_64; each runs in a tmux pane
of its own and gets the same keys. After every step of a tour (the menu, page moves,
a search and its highlight, prompts, the Info box, Alt-C, an export, printing, 50 rows)
the two panes must show the same screen cell for cell: character, foreground and
background. The exported and printed files must be the same bytes. Ctrl-C ends the
Windows book with exit code 255 and Q with 0, and either way the console is given
back as it was found (its modes, and the user's screen), as a probe program that
runs the book in the same console sees it.

Needs wine (with /usr/lib/wine on PATH) and tmux; without them the test is skipped
(exit code 77). The Wine prefix is made in a folder of the test's own (wineboot -i,
timed and reported).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


# --- tmux panes and what they show ------------------------------------------------

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells_of(captured, rows):
    """The pane's cells from `capture-pane -e -p -N`: (character, foreground,
    background) for rows x 80 cells. A bright foreground is one colour whether the
    terminal was told it by 90-97 or by bold and 30-37; the default colours are white
    on black."""
    screen = []
    fg, bg, bold, reverse = -1, -1, False, False
    for line in captured.split("\n")[:rows]:
        row = []
        at = 0
        for m in SGR.finditer(line + "\x1b[m"):
            for ch in line[at:m.start()]:
                f = fg if fg >= 0 else 7
                if bold and f < 8:
                    f += 8
                b = bg if bg >= 0 else 0
                row.append((ch, b, f) if reverse else (ch, f, b))
            at = m.end()
            codes = [int(c) if c else 0 for c in m.group(1).split(";")] if m.start() < len(line) else []
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    fg, bg, bold, reverse = -1, -1, False, False
                elif c == 1:
                    bold = True
                elif c == 22:
                    bold = False
                elif c == 7:
                    reverse = True
                elif c == 27:
                    reverse = False
                elif 30 <= c <= 37:
                    fg = c - 30
                elif 90 <= c <= 97:
                    fg = c - 90 + 8
                elif c == 39:
                    fg = -1
                elif 40 <= c <= 47:
                    bg = c - 40
                elif 100 <= c <= 107:
                    bg = c - 100 + 8
                elif c == 49:
                    bg = -1
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    if c == 38:
                        fg = codes[i + 2]
                    else:
                        bg = codes[i + 2]
                    i += 2
                i += 1
        # Cells tmux does not write out (erased, never written) show no colour of
        # their own in a capture: blank, in the default colours.
        while len(row) < 80:
            row.append((" ", 7, 0))
        screen.append(row[:80])
    while len(screen) < rows:
        screen.append([(" ", 7, 0)] * 80)
    return screen


class Tmux:
    def __init__(self, folder):
        self.socket = os.path.join(folder, "tmux-socket")

    def run(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True, errors="replace").stdout

    def kill(self):
        self.run("kill-server")


class Pane:
    def __init__(self, tmux, name, folder, command, rows=25, env=()):
        self.tmux, self.name, self.rows, self.folder = tmux, name, rows, folder
        self.exit_file = os.path.join(folder, "exit-code")
        settings = " ".join("%s=%s" % (k, shell_quoted(v)) for k, v in env)
        line = "cd %s && env TERM=tmux-256color %s %s; echo $? > %s; sleep 600" % (
            shell_quoted(folder), settings, command, shell_quoted(self.exit_file))
        tmux.run("new-session", "-d", "-s", name, "-x", "80", "-y", str(rows), line)

    def keys(self, *keys):
        self.tmux.run("send-keys", "-t", self.name, *keys)

    def text(self, text):
        self.tmux.run("send-keys", "-t", self.name, "-l", text)

    def capture(self):
        return self.tmux.run("capture-pane", "-e", "-p", "-N", "-t", self.name)

    def cursor(self):
        return self.tmux.run("display-message", "-p", "-t", self.name,
                             "#{cursor_x},#{cursor_y},#{cursor_flag}").strip()

    def settled(self, seconds=20):
        """The screen once it has not changed for a while."""
        last, same, deadline = None, 0, time.time() + seconds
        while time.time() < deadline:
            now = (self.capture(), self.cursor())
            same = same + 1 if now == last else 0
            if same >= 4:
                return now
            last = now
            time.sleep(0.1)
        return last

    def exit_code(self, seconds=20):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if os.path.exists(self.exit_file):
                with open(self.exit_file) as f:
                    text = f.read().strip()
                if text:
                    return int(text)
            time.sleep(0.1)
        return None


def shell_quoted(s):
    return "'" + s.replace("'", "'\\''") + "'"


def plain(screen):
    return "\n".join("".join(c[0] for c in row) for row in screen)


def compare(step, linux, windows, seconds=20):
    """The Linux book's screen once settled, and the Windows book's once it shows the
    same (Wine is slower): a screen that is still different after `seconds` fails."""
    lin_text, lin_cursor = linux.settled()
    a = cells_of(lin_text, linux.rows)
    if plain(a).strip() == "":
        fail("%s: the Linux book shows nothing" % step)
    deadline = time.time() + seconds
    while True:
        win_text, win_cursor = windows.capture(), windows.cursor()
        b = cells_of(win_text, windows.rows)
        la, wa = lin_cursor.split(","), win_cursor.split(",")
        cursor_same = la[2] != "1" or la[:2] == wa[:2]
        if a == b and cursor_same:
            print("same: %s  | %s" % (step, "".join(c[0] for c in a[-1]).strip()))
            return a
        if time.time() > deadline:
            break
        time.sleep(0.1)
    bad = [r for r in range(len(a)) if a[r] != b[r]]
    lines = []
    for r in bad[:6]:
        col = next(c for c in range(80) if a[r][c] != b[r][c])
        lines.append("row %d from column %d: linux %r windows %r\n  linux:   %s\n  windows: %s"
                     % (r + 1, col + 1, a[r][col], b[r][col], "".join(c[0] for c in a[r]),
                        "".join(c[0] for c in b[r])))
    if not bad:
        fail("%s: the cursor is at %s on Linux, at %s on Windows" % (step, lin_cursor, win_cursor))
    fail("%s: the screens differ in %d rows\n%s" % (step, len(bad), "\n".join(lines)))


def bytes_of(path):
    with open(path, "rb") as f:
        return f.read()


# --- the tests --------------------------------------------------------------------

# Keys as the xterm sequences Wine's terminal input knows (it does not read tmux's own
# ESC [ 4 ~ for End, nor ESC [ 1 ~ for Home); the Linux book reads both forms.
RAW_KEYS = {"End": "\x1b[F", "Home": "\x1b[H"}


def tour(tmux, books, work, wine_env, rows, steps, settings=()):
    """Runs both books through the steps, comparing after each."""
    folders = {}
    for system in ("linux", "windows"):
        folders[system] = os.path.join(work, "%s-%d" % (system, rows))
        os.makedirs(folders[system])
    env = list(settings)
    linux = Pane(tmux, "linux%d" % rows, folders["linux"], shell_quoted(books["linux"]), rows,
                 env + [("OCTAVO_PRINTER", os.path.join(folders["linux"], "printed")),
                        ("XDG_STATE_HOME", os.path.join(folders["linux"], "state"))])
    windows = Pane(tmux, "windows%d" % rows, folders["windows"],
                   "wine " + shell_quoted(books["windows"]), rows,
                   env + wine_env + [("OCTAVO_PRINTER", "printed")])
    start = time.time()
    compare("the first screen (%d rows)" % rows, linux, windows)
    print("first screen under Wine after %.1f s (with the Linux book's)" % (time.time() - start))
    for name, keys in steps:
        for k in keys:
            for pane in (linux, windows):
                if k.startswith("text:"):
                    pane.text(k[5:])
                elif k in RAW_KEYS:
                    pane.text(RAW_KEYS[k])
                else:
                    pane.keys(k)
            if len(keys) > 1:
                compare("%s (%s)" % (name, k), linux, windows)
        compare(name, linux, windows)
    return linux, windows, folders


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--octavo", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--book", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    path = "/usr/lib/wine:" + os.environ.get("PATH", "")
    wine = shutil.which("wine", path=path)
    if not wine or not shutil.which("wineboot", path=path) or not shutil.which("tmux"):
        print("SKIP: wine (package wine, with /usr/lib/wine) or tmux is not installed")
        return SKIP
    os.makedirs(args.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="windows-", dir=args.out)
    prefix = os.path.join(work, "wine-prefix")
    wine_env = [("WINEPREFIX", prefix), ("WINEDEBUG", "-all"), ("PATH", path)]
    environment = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", PATH=path)
    tmux = Tmux(work)
    passed = False
    try:
        start = time.time()
        made = subprocess.run(["wineboot", "-i"], env=environment, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=environment)
        print("wine prefix made in %.1f s" % (time.time() - start))
        if made.returncode != 0:
            fail("wineboot -i: exit code %d" % made.returncode)
        # Wine keeps running while books come and go: each start is quicker.
        subprocess.Popen(["wineserver", "-p"], env=environment)

        books = {"linux": os.path.join(work, "tour"), "windows": os.path.join(work, "tour.exe")}
        for system, flags in (("linux", []), ("windows", ["--for", "windows-x86_64"])):
            built = subprocess.run([args.octavo, "build", args.book, "-o", books["linux"]] + flags,
                                   capture_output=True, text=True)
            if built.returncode != 0:
                fail("octavo build %s: %s" % (system, built.stdout + built.stderr))

        steps = [
            ("Enter on the menu: the first section", ["Enter"]),
            ("PgDn", ["PgDn"]),
            ("Down, Down, Down", ["Down", "Down", "Down"]),
            ("End", ["End"]),
            ("Home", ["Home"]),
            ("Right: the page to the left", ["Right", "Right"]),
            ("Left", ["Left", "Left"]),
            ("Ctrl-PgDn, Ctrl-PgUp", ["C-PgDn", "C-PgUp"]),
            ("M: the contents menu", ["m"]),
            ("a letter in the menu", ["f"]),
            ("Enter: that section", ["Enter"]),
            ("F: the search prompt", ["f"]),
            ("a word typed", ["text:lantern"]),
            ("Enter: found and highlighted", ["Enter"]),
            ("R: the next one", ["r"]),
            ("I: the Info box", ["i"]),
            ("Esc", ["Escape"]),
            ("Alt-C: the next colour scheme", ["M-c"]),
            ("Alt-C again", ["M-c"]),
            ("T: what to write", ["t"]),
            ("C: the screen only; the name prompt", ["c"]),
            ("a file name typed, edited", ["text:outx.txt", "BSpace", "BSpace", "BSpace", "BSpace",
                                            "BSpace", "text:.txt", "Home", "Right", "Right", "Right",
                                            "Delete"]),
            ("Enter: exported", ["Enter"]),
            ("PgDn", ["PgDn"]),
            ("T, W: the whole book, to the same name", ["t", "w", "text:out.txt"]),
            ("Enter: the question", ["Enter"]),
            ("yes: written again", ["y"]),
            ("P: which printer", ["p"]),
            ("E: what to print", ["e"]),
            ("S: the section; its page length", ["s"]),
            ("Enter: the page length; pause after each page?", ["Enter"]),
            ("N: printed without pauses", ["n"]),
        ]
        linux, windows, folders = tour(tmux, books, work, wine_env, 25, steps)
        for pane in (linux, windows):
            pane.keys("q")
        for system, pane in (("linux", linux), ("windows", windows)):
            code = pane.exit_code()
            if code != 0:
                fail("%s: Q ended the book with exit code %s; the screen:\n%s"
                     % (system, code, pane.capture()))
        for name in ("out.txt", "printed"):
            a = os.path.join(folders["linux"], name)
            b = os.path.join(folders["windows"], name)
            if not os.path.exists(a):
                fail("the Linux book wrote no %s" % name)
            if not os.path.exists(b):
                fail("the Windows book wrote no %s" % name)
            if bytes_of(a) != bytes_of(b):
                fail("%s: the Windows book's bytes differ from the Linux book's" % name)
            print("same bytes: %s (%d)" % (name, len(bytes_of(a))))

        # 50 rows, and UTF-8 export.
        steps50 = [("Enter", ["Enter"]), ("PgDn", ["PgDn"]), ("End", ["End"]),
                   ("F and a word", ["f", "text:lantern", "Enter"]), ("the Info box", ["i"]),
                   ("Esc", ["Escape"]), ("T, W and a name", ["t", "w", "text:utf.txt", "Enter"])]
        linux, windows, folders = tour(tmux, books, work, wine_env, 50, steps50,
                                       [("OCTAVO_EXPORT", "utf-8")])
        a, b = (bytes_of(os.path.join(folders[s], "utf.txt")) for s in ("linux", "windows"))
        if a != b:
            fail("utf.txt: the Windows book's UTF-8 export differs from the Linux book's")
        print("same bytes: utf.txt (%d)" % len(a))

        # Ctrl-C, and Q: the exit code, and the console given back as it was (its
        # modes, and the user's screen: the mark the probe wrote before the book).
        for way, keys, expected in (("Ctrl-C", ["C-c"], 255), ("Q", ["Escape", "q"], 0)):
            folder = os.path.join(work, "ways-out-" + way)
            os.makedirs(folder)
            shutil.copy(args.probe, os.path.join(folder, "probe.exe"))
            shutil.copy(books["windows"], os.path.join(folder, "tour.exe"))
            pane = Pane(tmux, "out" + way.replace("-", ""), folder, "wine probe.exe found.txt tour.exe",
                        25, wine_env)
            deadline = time.time() + 30
            while "The Two Consoles Book" not in pane.capture() and time.time() < deadline:
                time.sleep(0.1)
            time.sleep(0.3)
            for k in keys:
                pane.keys(k)
                time.sleep(0.3)
            if pane.exit_code() is None:
                fail("%s: the probe did not end; the screen:\n%s" % (way, pane.capture()))
            found = dict(line.split(" ", 1) if " " in line else line.split("=", 1)
                         for line in open(os.path.join(folder, "found.txt")).read().splitlines())
            if found.get("exit") != str(expected):
                fail("%s ended the Windows book with exit code %s, not %d"
                     % (way, found.get("exit"), expected))
            if found["before"] != found["after"]:
                fail("%s: the console was not given back as it was: before %s, after %s"
                     % (way, found["before"], found["after"]))
            if found.get("mark") != "OCTAVO-MARK":
                fail("%s: the user's screen was not given back: its first row holds %r"
                     % (way, found.get("mark")))
            shown = pane.capture()
            if "OCTAVO-MARK" not in shown or (way == "Ctrl-C" and "^C" not in shown):
                fail("%s: the terminal does not show the user's screen again:\n%s" % (way, shown))
            print("%s: exit code %d, console given back (%s)" % (way, expected, found["after"]))
        print("PASS")
        passed = True
        return 0
    finally:
        tmux.kill()
        subprocess.run(["wineserver", "-k"], env=environment, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=environment, capture_output=True)
        # A Wine prefix is some 700 MB: never kept. After a failure the books' folders
        # stay for a look (exports, printouts).
        shutil.rmtree(prefix if not passed else work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
