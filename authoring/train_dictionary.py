#!/usr/bin/env python3
"""Trains the book compression table: the 128 character groups (2 to 5 characters)
that the dictionary codes 127 to 254 stand for, and writes them as book/dictionary.cpp.

Run once, by hand, on a Debian machine; the table is committed as code and every book
is encoded with it. The corpus is English prose that Debian packages ship:

  training sources
    /usr/share/common-licenses/*            licences (package base-files)
    /usr/share/doc/*/README*, *.txt, copyright   package documentation
    /usr/share/man/man[1-8]/*.gz            manual pages (roff markup stripped)
    /usr/share/info/*.info*.gz              GNU info manuals
    /usr/share/games/fortunes/*             quotations and short prose (package fortunes),
                                            except the files held out below
    /usr/share/dictd/jargon.dict.dz         the Jargon File (package dict-jargon)
    /usr/share/doc/developers-reference/    Debian developer's reference (package
                                            developers-reference)

  held out for measuring (bench/compression_ratio_bench.cpp), never trained on
    fiction:   /usr/share/dictd/devil.dict.dz (package dict-devil, Bierce's
               "The Devil's Dictionary"), /usr/share/games/fortunes/literature and
               /usr/share/games/fortunes/humorists
    technical: /usr/share/doc/debian-policy/policy.txt.gz (package debian-policy)

  kept aside entirely (neither trained on nor measured here): Jane Austen's novels and
  the King James Bible, so that the table can be checked on them independently.

  apt-get install fortunes dict-devil dict-jargon debian-policy developers-reference

  Documentation, manual and info pages are those of the packages installed, so a
  run on another machine learns a slightly different table; the committed one was
  trained on the development machine (command in authoring/README.md).

Method. The text is cut into paragraphs, deduplicated and wrapped at 76 columns as
`octavo build` wraps a book, so that the table learns the lines books really hold
(no blank at a line's end). Each line is encoded with an optimal parse (fewest bytes;
one byte per code or plain character), as octavo encodes it. The table is grown two
entries at a time: after each parse, the strings of 2 to 5 characters that span the
most tokens of the parse are added (byte pair encoding, with an optimal parse after
every round). Then exchange rounds put the strings the parse would gain most from in
place of the entries that save least, kept only when the whole corpus then takes
fewer bytes. The entries are written in order of what they save.

usage: train_dictionary.py [--out book/dictionary.cpp] [--sample-bytes N] [--weight KIND=W]...
"""

import argparse
import collections
import glob
import gzip
import hashlib
import os
import random
import re
import sys
import textwrap

WIDTH = 76
HELD_OUT_FORTUNES = {"literature", "humorists"}


def read_maybe_gz(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] == b"\x1f\x8b":
            data = gzip.decompress(data)
        return data.decode("utf-8", errors="replace")
    except (OSError, EOFError, gzip.BadGzipFile):
        return ""


def strip_roff(text):
    out = []
    for line in text.splitlines():
        if line.startswith((".", "'")):
            m = re.match(r"^\.(?:B|I|BI|IB|BR|RB|IR|RI|SH|SS|TP|IP)\s+(.*)$", line)
            if m:
                line = m.group(1).replace('"', "")
            elif re.match(r"^\.(PP|LP|P|sp|br)\b", line):
                out.append("")
                continue
            else:
                continue
        line = re.sub(r"\\f[BIRP]|\\f\(..|\\f\[[^]]*\]", "", line)
        line = re.sub(r"\\\(..|\\\[[^]]*\]|\\[&|^%]", "", line)
        line = line.replace("\\-", "-").replace("\\e", "\\").replace("\\ ", " ")
        out.append(line)
    return "\n".join(out)


def dictd_text(text):
    # dictd databases: entries separated by headword lines; keep the prose.
    return text


def fortune_text(text):
    return text.replace("\n%\n", "\n\n")


def paragraphs(text):
    para = []
    for line in text.splitlines():
        line = line.strip()
        if not line:
            if para:
                yield " ".join(para)
                para = []
        else:
            para.append(line)
    if para:
        yield " ".join(para)


def prose_like(p):
    # Prose, not tables, code or lists of names: mostly letters and blanks, some words.
    if len(p) < 40:
        return False
    letters = sum(c.isalpha() or c == " " for c in p)
    return letters / len(p) > 0.85 and p.count(" ") >= 6


def ascii_only(p):
    return all(32 <= ord(c) < 126 for c in p)


def training_files():
    files = []
    files += [(p, None) for p in sorted(glob.glob("/usr/share/common-licenses/*")) if os.path.isfile(p)]
    for pat in ("/usr/share/doc/*/README*", "/usr/share/doc/*/*.txt*", "/usr/share/doc/*/copyright"):
        files += [(p, None) for p in sorted(glob.glob(pat))
                  if os.path.isfile(p) and "debian-policy" not in p]
    files += [(p, strip_roff) for p in sorted(glob.glob("/usr/share/man/man[1-8]/*.gz"))]
    files += [(p, None) for p in sorted(glob.glob("/usr/share/info/*.info*.gz"))]
    for p in sorted(glob.glob("/usr/share/games/fortunes/*")):
        name = os.path.basename(p)
        if "." in name or name in HELD_OUT_FORTUNES or not os.path.isfile(p):
            continue
        files.append((p, fortune_text))
    files += [(p, dictd_text) for p in glob.glob("/usr/share/dictd/jargon.dict.dz")]
    files += [(p, None) for p in sorted(glob.glob("/usr/share/doc/developers-reference/**/*.txt*", recursive=True))]
    return files


def corpus_lines(sample_bytes, weights=None, seed=8):
    seen = set()
    by_source = collections.defaultdict(list)
    for path, fn in training_files():
        text = read_maybe_gz(path)
        if fn:
            text = fn(text)
        kind = path.split("/")[3]
        for p in paragraphs(text):
            p = re.sub(r"\s+", " ", p)
            if not ascii_only(p) or not prose_like(p):
                continue
            h = hashlib.sha1(p.encode()).digest()
            if h in seen:
                continue
            seen.add(h)
            by_source[kind].append(p)
    rng = random.Random(seed)
    # An even share of each kind of source, so the manual pages do not drown the rest.
    kinds = sorted(by_source)
    weights = weights or {}
    weight_sum = sum(weights.get(k, 1.0) for k in kinds)
    lines = []
    for k in kinds:
        share = int(sample_bytes * weights.get(k, 1.0) / weight_sum)
        ps = by_source[k]
        rng.shuffle(ps)
        total = 0
        for p in ps:
            if total >= share:
                break
            for line in textwrap.wrap(p, WIDTH, break_long_words=False, break_on_hyphens=False):
                lines.append(line)
                total += len(line) + 1
        print(f"  {k}: {total} bytes from {len(ps)} paragraphs", file=sys.stderr)
    return lines


def entries_by_length(table):
    """The table's entries grouped by their length, for the parses."""
    by_len = collections.defaultdict(set)
    for e in table:
        by_len[len(e)].add(e)
    return by_len


def parse_line(s, by_len, lens):
    """Optimal parse of one line (shortest path over its positions): the bytes it is
    stored in, its line end counted, and the length of the token chosen at each
    position (1: a plain character)."""
    n = len(s)
    best = [0] * (n + 1)
    choice = [1] * (n + 1)
    for i in range(n - 1, -1, -1):
        b = best[i + 1] + 1
        c = 1
        for L in lens:
            if i + L <= n and best[i + L] + 1 < b and s[i:i + L] in by_len[L]:
                b = best[i + L] + 1
                c = L
        best[i] = b
        choice[i] = c
    return best[0] + 1, choice


def parse_cost(lines, table):
    """Optimal parse of every line with the table; returns (bytes, use count per entry)."""
    by_len = entries_by_length(table)
    lens = sorted(by_len, reverse=True)
    uses = collections.Counter()
    total = 0
    for s in lines:
        n = len(s)
        stored, choice = parse_line(s, by_len, lens)
        total += stored
        i = 0
        while i < n:
            c = choice[i]
            if c > 1:
                uses[s[i:i + c]] += 1
            i += c
    return total, uses


def candidates(lines, count):
    freq = collections.Counter()
    for s in lines:
        n = len(s)
        for L in range(2, 6):
            for i in range(n - L + 1):
                freq[s[i:i + L]] += 1
    scored = sorted(freq.items(), key=lambda kv: -kv[1] * (len(kv[0]) - 1))
    return [k for k, _ in scored[:count]], freq


def alternative_cost(entry, table_by_len, lens):
    """Fewest bytes for the entry's own text without the entry itself."""
    n = len(entry)
    best = [0] * (n + 1)
    for i in range(n - 1, -1, -1):
        b = best[i + 1] + 1
        for L in lens:
            if i + L <= n and (i, L) != (0, n) and entry[i:i + L] in table_by_len[L]:
                b = min(b, best[i + L] + 1)
        best[i] = b
    return best[0]


def losses(table, uses):
    """What dropping each entry would cost: each use is replaced by the cheapest parse
    of the entry's text by the other entries (the neighbours' parse left as it is)."""
    by_len = entries_by_length(table)
    lens = sorted(by_len)
    return {e: uses[e] * (alternative_cost(e, by_len, lens) - 1) for e in table}


def parse_with_boundaries(lines, table):
    """Optimal parse; returns (bytes, uses, estimated gain of each possible new entry).

    The gain of a string is estimated from the parse itself: wherever it spans two or
    more whole tokens of the parse, one code would do instead."""
    by_len = entries_by_length(table)
    lens = sorted(by_len, reverse=True)
    uses = collections.Counter()
    gains = collections.Counter()
    total = 0
    for s in lines:
        n = len(s)
        stored, choice = parse_line(s, by_len, lens)
        total += stored
        starts = []
        i = 0
        while i < n:
            starts.append(i)
            c = choice[i]
            if c > 1:
                uses[s[i:i + c]] += 1
            i += c
        starts.append(n)
        for a in range(len(starts)):
            for b2 in range(a + 2, min(a + 6, len(starts))):
                span = starts[b2] - starts[a]
                if span > 5:
                    break
                gains[s[starts[a]:starts[b2]]] += b2 - a - 1
    return total, uses, gains


def grow(lines, size=128, step=2):
    """Builds the table up: each round adds the strings (2 to 5 characters) that span
    the most tokens of the current optimal parse, as byte pair encoding does but with
    an optimal parse after every round."""
    table = []
    cost, uses, gains = parse_with_boundaries(lines, table)
    while len(table) < size:
        new = [g for g, _ in gains.most_common(step * 4) if g not in table]
        added = []
        for g in new:
            # Not two strings of one round where one contains the other: their gains
            # are counted on the same tokens.
            if any(g in a or a in g for a in added):
                continue
            added.append(g)
            if len(added) == min(step, size - len(table)):
                break
        table += added
        cost, uses, gains = parse_with_boundaries(lines, table)
        print(f"  {len(table)} entries, cost {cost}", file=sys.stderr)
    return table, cost, uses, gains


def train(lines, size=128):
    table, cost, uses, gains = grow(lines, size)
    # Exchanges: the weakest entries out, the strings the parse would gain most from in,
    # kept only when the whole corpus then takes fewer bytes.
    k = 8
    for rnd in range(40):
        loss = losses(table, uses)
        weakest = sorted(table, key=lambda e: loss[e])
        best_new = [g for g, _ in gains.most_common(200) if g not in table]
        swaps = [(w, g) for w, g in zip(weakest[:k], best_new[:k]) if gains[g] > loss[w]]
        if not swaps:
            break
        trial = [e for e in table if e not in {w for w, _ in swaps}] + [g for _, g in swaps]
        c2, u2, g2 = parse_with_boundaries(lines, trial)
        if c2 < cost:
            table, cost, uses, gains = trial, c2, u2, g2
            print(f"  exchange {rnd}: {[g for _, g in swaps]} in, cost {cost}", file=sys.stderr)
        else:
            if k == 1:
                break
            k = max(1, k // 2)
    loss = losses(table, uses)
    table.sort(key=lambda e: loss[e], reverse=True)
    return table, cost


def cpp_string(s):
    return s.replace("\\", "\\\\").replace('"', '\\"')


def write_table(path, table):
    rows = "\n".join(f'    entry("{cpp_string(e)}"), // {127 + i}' for i, e in enumerate(table))
    text = f"""// The book compression table: the 128 character groups that the dictionary codes
// 127 to 254 stand for, in code order. Books are encoded with exactly this table.
// Trained by authoring/train_dictionary.py on English prose from Debian packages
// (the sources are listed there); do not edit by hand: every book depends on it.
#include "book/dictionary.h"

namespace {{
template <std::size_t N> constexpr DictionaryEntry entry(const char (&s)[N]) {{
  static_assert(N >= 2 && N <= 6, "an entry holds 1 to 5 characters");
  DictionaryEntry e{{static_cast<std::uint8_t>(N - 1), {{}}}};
  for (std::size_t i = 0; i + 1 < N; ++i) e.chars[i] = static_cast<std::uint8_t>(s[i]);
  return e;
}}
}} // namespace

const DictionaryEntry Dictionary[DictionaryEntries] = {{
{rows}
}};
"""
    with open(path, "w") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default="book/dictionary.cpp")
    ap.add_argument("--sample-bytes", type=int, default=3_000_000)
    ap.add_argument("--weight", action="append", default=[],
                    help="KIND=W: share of a kind of source (common-licenses, dictd, doc, games, "
                         "info, man), 1 by default")
    args = ap.parse_args()
    weights = {k: float(w) for k, w in (x.split("=") for x in args.weight)}
    lines = corpus_lines(args.sample_bytes, weights)
    original = sum(len(s) + 1 for s in lines)
    print(f"corpus: {len(lines)} lines, {original} bytes", file=sys.stderr)
    table, cost = train(lines)
    print(f"trained: {cost} bytes, ratio {cost / original:.4f}", file=sys.stderr)
    write_table(args.out, table)


if __name__ == "__main__":
    main()
