#!/usr/bin/env python3
"""Compares two GEDCOM files that a peer program exported (UTF-8): the same
family imported once from our GEDCOM 5.5 file and once from our GEDCOM 7.0
file. Individuals and families are matched by the number in their
identifiers. Compares each person's name, sex and event dates, and each
family's spouses, children and marriage and divorce dates. Prints the
figures and every difference; exits 1 when there is one.

Usage: gramps_gedcom7.py FROM5.ged FROM7.ged
"""
import re
import sys

PERSON_EVENTS = ("BIRT", "CHR", "BAPM", "DEAT", "BURI", "CREM")
FAMILY_EVENTS = ("MARR", "DIV")


def number(xref):
    m = re.search(r"(\d+)", xref or "")
    return int(m.group(1)) if m else None


def norm(text):
    return " ".join((text or "").split()).upper()


def read(path):
    people, families = {}, {}
    rec, events, level1 = None, None, None
    with open(path, encoding="utf-8-sig") as f:
        for raw in f:
            parts = raw.rstrip("\r\n").split(" ", 2)
            if len(parts) < 2 or not parts[0].isdigit():
                continue
            level, tag = int(parts[0]), parts[1]
            value = parts[2] if len(parts) == 3 else ""
            if level == 0:
                rec = None
                if value == "INDI":
                    rec = people.setdefault(number(tag), {"name": None, "sex": "U", "dates": {}})
                    events = PERSON_EVENTS
                elif value == "FAM":
                    rec = families.setdefault(number(tag), {"husb": None, "wife": None, "chil": [], "dates": {}})
                    events = FAMILY_EVENTS
                continue
            if rec is None:
                continue
            if level == 1:
                level1 = tag
                if tag == "NAME" and rec.get("name", 0) is None:
                    rec["name"] = " ".join(value.replace("/", " / ").split())
                elif tag == "SEX":
                    rec["sex"] = value.strip() if value.strip() in ("M", "F") else "U"
                elif tag in ("HUSB", "WIFE"):
                    rec[tag.lower()] = number(value)
                elif tag == "CHIL":
                    rec["chil"].append(number(value))
            elif level == 2 and tag == "DATE" and level1 in events:
                rec["dates"].setdefault(level1, norm(value))
    for fam in families.values():
        fam["chil"].sort()
    return people, families


def main():
    p5, f5 = read(sys.argv[1])
    p7, f7 = read(sys.argv[2])
    diffs = []
    names = dates = links = 0
    for pid in sorted(set(p5) | set(p7)):
        a, b = p5.get(pid), p7.get(pid)
        if a is None or b is None:
            diffs.append(f"I{pid}: only from {'7.0' if a is None else '5.5'}")
            continue
        names += a["name"] is not None
        dates += len(a["dates"])
        for field in ("name", "sex", "dates"):
            if a[field] != b[field]:
                diffs.append(f"I{pid} {field}: from 5.5 {a[field]!r}, from 7.0 {b[field]!r}")
    for fid in sorted(set(f5) | set(f7)):
        a, b = f5.get(fid), f7.get(fid)
        if a is None or b is None:
            diffs.append(f"F{fid}: only from {'7.0' if a is None else '5.5'}")
            continue
        links += (a["husb"] is not None) + (a["wife"] is not None) + len(a["chil"])
        dates += len(a["dates"])
        for field in ("husb", "wife", "chil", "dates"):
            if a[field] != b[field]:
                diffs.append(f"F{fid} {field}: from 5.5 {a[field]!r}, from 7.0 {b[field]!r}")
    print(f"persons 5.5={len(p5)} 7.0={len(p7)}; families 5.5={len(f5)} 7.0={len(f7)}; "
          f"names={names} dates={dates} links={links}; differences={len(diffs)}")
    for d in diffs[:20]:
        print("  " + d)
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
