#!/usr/bin/env python3
"""Compares the people of two GEDCOM files (UTF-8): ours, and the same family
as a peer program exports it after importing ours. Individuals and families
are matched by the number in their identifiers (@I12@ and @I0012@ are the
same person). Prints the counts and every difference in name, sex, birth
date and parents; exits 1 when there is one.

Usage: gedcom_compare.py OURS.ged PEER.ged
"""
import re
import sys


def number(xref):
    m = re.search(r"(\d+)", xref or "")
    return int(m.group(1)) if m else None


def norm(text):
    text = " ".join((text or "").split()).upper()
    return re.sub(r"\b0+(\d)", r"\1", text)  # AFT 0850 = AFT 850


def name(value):
    # "John  Henry /Smith/" and "John Henry /Smith/" are the same name.
    return " ".join((value or "").replace("/", " / ").split())


def read(path):
    people, families = {}, {}
    rec = None
    level1 = None
    with open(path, encoding="utf-8-sig") as f:
        for raw in f:
            parts = raw.rstrip("\r\n").split(" ", 2)
            if len(parts) < 2 or not parts[0].isdigit():
                continue
            level = int(parts[0])
            if level == 0:
                rec = None
                if len(parts) == 3 and parts[2] == "INDI":
                    rec = people.setdefault(number(parts[1]), {"name": None, "sex": "U", "birth": ""})
                elif len(parts) == 3 and parts[2] == "FAM":
                    rec = families.setdefault(number(parts[1]), {"husb": None, "wife": None, "chil": []})
                continue
            if rec is None:
                continue
            tag, value = parts[1], parts[2] if len(parts) == 3 else ""
            if level == 1:
                level1 = tag
                if tag == "NAME" and rec.get("name", 0) is None:
                    rec["name"] = name(value)
                elif tag == "SEX":
                    rec["sex"] = value.strip() if value.strip() in ("M", "F") else "U"
                elif tag in ("HUSB", "WIFE"):
                    rec[tag.lower()] = number(value)
                elif tag == "CHIL":
                    rec["chil"].append(number(value))
            elif level == 2 and tag == "DATE" and level1 == "BIRT" and "birth" in rec and not rec["birth"]:
                rec["birth"] = norm(value)
    parents = {}
    for fam in families.values():
        for child in fam["chil"]:
            parents[child] = (fam["husb"], fam["wife"])
    return people, families, parents


def main():
    ours, ours_fam, ours_par = read(sys.argv[1])
    peer, peer_fam, peer_par = read(sys.argv[2])
    diffs = []
    for pid in sorted(set(ours) | set(peer)):
        a, b = ours.get(pid), peer.get(pid)
        if a is None or b is None:
            diffs.append(f"I{pid}: only in {'ours' if b is None else 'peer'}")
            continue
        for field in ("name", "sex", "birth"):
            if a[field] != b[field]:
                diffs.append(f"I{pid} {field}: ours {a[field]!r} peer {b[field]!r}")
        if ours_par.get(pid) != peer_par.get(pid):
            diffs.append(f"I{pid} parents: ours {ours_par.get(pid)} peer {peer_par.get(pid)}")
    accented = sum(1 for p in ours.values() if any(ord(ch) > 127 for ch in p["name"] or ""))
    print(f"people ours={len(ours)} peer={len(peer)}; families ours={len(ours_fam)} peer={len(peer_fam)}; "
          f"accented names={accented}; differences={len(diffs)}")
    for d in diffs[:20]:
        print("  " + d)
    return 1 if diffs or len(ours_fam) != len(peer_fam) else 0


if __name__ == "__main__":
    sys.exit(main())
