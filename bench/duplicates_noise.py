#!/usr/bin/env python3
"""Writes a noisy copy of a GEDCOM file: a fifth of the individuals get one
change each, as a cousin's copy of the same family would have them (a typo
in a name, an accent dropped, a year one off, a date cut to its year, the
middle name left out, a place shortened). Seeded, so runs are comparable.

usage: duplicates_noise.py IN.ged OUT.ged [SEED]"""
import random
import re
import sys
import unicodedata


def strip_accents(s):
    return "".join(c for c in unicodedata.normalize("NFD", s) if unicodedata.category(c) != "Mn")


def typo(word, rnd):
    letters = [i for i, c in enumerate(word) if c.isalpha()]
    if len(letters) < 3:
        return word
    i = rnd.choice(letters[1:])
    kind = rnd.randrange(3)
    if kind == 0:  # a letter doubled
        return word[:i] + word[i] + word[i:]
    if kind == 1 and i + 1 < len(word) and word[i + 1].isalpha():  # two letters swapped
        return word[:i] + word[i + 1] + word[i] + word[i + 2:]
    return word[:i] + word[i + 1:]  # a letter left out


def change_name(line, rnd, how):
    m = re.match(r"^(1 NAME )(.*?)/(.*?)/(.*)$", line)
    if not m:
        return None
    head, given, surname, tail = m.groups()
    words = given.split()
    if how == "typo-given" and words:
        words[0] = typo(words[0], rnd)
    elif how == "typo-surname" and surname:
        surname = typo(surname, rnd)
    elif how == "accent":
        if strip_accents(given + surname) == given + surname:
            return None
        given, surname = strip_accents(given), strip_accents(surname)
        words = given.split()
    elif how == "middle" and len(words) > 1:
        words = words[:1]
    else:
        return None
    return f"{head}{' '.join(words)} /{surname}/{tail}"


def change_date(line, rnd, how):
    m = re.match(r"^(2 DATE )(.*?)(\d{3,4})\s*$", line)
    if not m:
        return None
    head, rest, year = m.groups()
    if how == "year":
        return f"{head}{rest}{int(year) + rnd.choice((-1, 1))}"
    if how == "cut" and rest.strip():
        return f"{head}{year}"
    return None


def change_place(line):
    m = re.match(r"^(2 PLAC )(.*)$", line)
    if not m or "," not in m.group(2):
        return None
    return m.group(1) + m.group(2).split(",")[0]


def main():
    src, dst = sys.argv[1], sys.argv[2]
    rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    data = open(src, encoding="utf-8", errors="surrogateescape").read().splitlines()
    out, record, changed, total = [], [], 0, 0

    def flush():
        nonlocal changed, total
        if record and re.match(r"^0 @[^@]+@ INDI", record[0]):
            total += 1
            if rnd.random() < 0.2:
                kinds = ["typo-given", "typo-surname", "accent", "middle", "year", "cut", "place"]
                rnd.shuffle(kinds)
                for how in kinds:
                    for i, line in enumerate(record):
                        new = (change_name(line, rnd, how) if how in ("typo-given", "typo-surname", "accent", "middle")
                               else change_place(line) if how == "place" else change_date(line, rnd, how))
                        if new is not None and new != line:
                            record[i] = new
                            changed += 1
                            break
                    else:
                        continue
                    break
        out.extend(record)
        record.clear()

    for line in data:
        if line.startswith("0 "):
            flush()
        record.append(line)
    flush()
    open(dst, "w", encoding="utf-8", errors="surrogateescape").write("\n".join(out) + "\n")
    print(f"{changed} of {total} individuals changed", file=sys.stderr)


main()
