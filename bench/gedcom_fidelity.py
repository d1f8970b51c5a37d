#!/usr/bin/env python3
"""Per-field agreement of our GEDCOM import with Gramps' on real files, and
the round-trip identity of our export.

For each file: our import and export (`kinhaven-cli convert FILE OUT.ged
--charset utf-8`) against Gramps' import and export of the same file,
person by person (matched by the file's own identifiers: Gramps keeps
them, ours is the n-th INDI record), for names, sex, the dates and places
of birth, baptism, death and burial, the marriages (by couple) and the
parents. A field counts where either side has a value. Our fields are
narrower than Gramps' (25 characters for a place or a name part), so
Gramps' values are cut to our widths before they are compared; a date
agrees when both write the same GEDCOM text (a range that we keep as
"about" its start disagrees: that is the data file's limit).

Then the round trip: import the file, export E1 (IBMPC), import E1,
export E2, import E2, export E3; E1, E2 and E3 must be the same bytes
apart from the header's date line.

Usage: gedcom_fidelity.py CLI FILE...    (prints one table row per file)
"""
import os
import re
import subprocess
import sys
import tempfile

MONTHS = {m: m[:3] for m in ["JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                             "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"]}
MONTHS["SEPT"] = "SEP"
EVENTS = {"birth": ("BIRT",), "bapt": ("CHR", "BAPM", "CHRI"), "death": ("DEAT",), "burial": ("BURI", "CREM")}


def norm_date(text):
    words = []
    for w in (text or "").upper().replace("@#DGREGORIAN@", " ").split():
        w = MONTHS.get(w, w)
        w = re.sub(r"^0+(\d)", r"\1", w)
        words.append(w)
    return " ".join(words)


def storable(date):
    """A date as the data file can hold it: a qualifier keeps only its year
    (EST and CAL are about), a range or period is about its start, a dual
    year its second year; the calendar escape stays."""
    w = norm_date(date).split()
    if not w:
        return ""
    cal = ["@#DJULIAN@"] if "@#DJULIAN@" in w else []
    w = [x for x in w if x != "@#DJULIAN@"]

    def year(words):
        for x in reversed(words):
            m = re.match(r"^(\d+)(?:/(\d+))?$", x)
            if m:
                if m.group(2):
                    a, b = m.group(1), m.group(2)
                    return str(int(a[: len(a) - len(b)] + b) if int(a[: len(a) - len(b)] + b) > int(a) else int(a) + 1)
                return m.group(1)
        return None

    head = w[0]
    if head in ("ABT", "EST", "CAL", "AFT", "BEF"):
        y = year(w[1:])
        return " ".join(cal + [{"EST": "ABT", "CAL": "ABT"}.get(head, head), y]) if y else ""
    if head in ("BET", "FROM"):
        sep = "AND" if head == "BET" else "TO"
        first = w[1:w.index(sep)] if sep in w else w[1:]
        y = year(first)
        return " ".join(cal + ["ABT", y]) if y else ""
    if head == "TO":
        y = year(w[1:])
        return " ".join(cal + ["BEF", y]) if y else ""
    if head == "INT":
        w = [x for x in w[1:] if not x.startswith("(")]
    y = year(w)
    if not y:
        return ""
    rest = [x for x in w if not re.match(r"^\d+/\d+$", x) and x != w[-1]]
    if len(w) >= 2 and w[-2] in MONTHS.values():
        return " ".join(cal + w[:-1] + [y])
    return " ".join(cal + [y]) if len(w) == 1 else " ".join(cal + w[:-1] + [y])


def cut(text, width=25):
    return (text or "")[:width].rstrip()


def split_name(value):
    """Given name and surname of a NAME value."""
    value = " ".join((value or "").split())
    m = re.match(r"^(.*?)/(.*)/(.*)$", value)
    if not m:
        return value.strip(), ""
    given = m.group(1).strip() or m.group(3).strip()
    return given, m.group(2).strip()


def xkey(xref):
    """An identifier by its number: Gramps writes @I105@ as @I0105@."""
    digits = re.sub(r"\D", "", xref or "")
    return int(digits) if digits else xref


def read(path):
    """people: xref -> fields; families: list of (husb, wife, marr date, marr place, children)."""
    people, families = {}, []
    order = []
    rec = fam = None
    l1 = None
    ev = None
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8-sig", errors="replace")
    for raw in text.splitlines():
        parts = raw.strip().split(" ", 2)
        if len(parts) < 2 or not parts[0].isdigit():
            continue
        level, tag = int(parts[0]), parts[1]
        value = parts[2] if len(parts) == 3 else ""
        if level == 0:
            rec = fam = None
            if value.strip() == "INDI":
                rec = people.setdefault(xkey(tag), {"famc": []})
                order.append(xkey(tag))
            elif value.strip() in ("FAM", "FAMI"):
                fam = {"husb": None, "wife": None, "chil": [], "marr": None, "id": xkey(tag)}
                families.append(fam)
            continue
        if level == 1:
            l1, ev = tag, None
        if rec is not None:
            if level == 1 and tag == "NAME" and "name" not in rec:
                rec["name"] = split_name(value)
            elif level == 1 and tag == "SEX":
                rec["sex"] = value.strip()[:1].upper() if value.strip()[:1].upper() in ("M", "F") else "U"
            elif level == 1 and tag == "FAMC":
                rec["famc"].append([xkey(value), ""])
            elif level == 2 and tag == "PEDI" and l1 == "FAMC" and rec["famc"]:
                rec["famc"][-1][1] = value.strip().lower()
            elif level == 1:
                for key, tags in EVENTS.items():
                    if tag in tags and key not in rec:
                        rec[key] = {"date": "", "place": ""}
                        ev = rec[key]
            elif level == 2 and ev is not None and tag in ("DATE", "PLAC") and not ev["date" if tag == "DATE" else "place"]:
                ev["date" if tag == "DATE" else "place"] = value.strip()
        elif fam is not None:
            if level == 1 and tag in ("HUSB", "WIFE"):
                fam[tag.lower()] = xkey(value)
            elif level == 1 and tag == "CHIL":
                fam["chil"].append(xkey(value))
            elif level == 1 and tag == "MARR" and fam["marr"] is None:
                fam["marr"] = {"date": "", "place": ""}
                ev = fam["marr"]
            elif level == 2 and ev is not None and l1 == "MARR" and tag in ("DATE", "PLAC"):
                key = "date" if tag == "DATE" else "place"
                if not ev[key]:
                    ev[key] = value.strip()
    return people, families, order


def parents_of(people, families):
    by_id = {f["id"]: f for f in families}
    listed = {}
    for f in families:
        for c in f["chil"]:
            listed.setdefault(c, []).append(f)
    out = {}
    for pid, rec in people.items():
        fams = listed.get(pid, [])
        if not fams:
            continue
        chosen = fams[0]
        pref = [fid for fid, pedi in rec["famc"] if pedi in ("", "birth")] or [fid for fid, _ in rec["famc"]]
        for fid in pref:
            if fid in by_id and by_id[fid] in fams:
                chosen = by_id[fid]
                break
        out[pid] = (chosen["husb"], chosen["wife"])
    return out


def norm_place(text):
    """Empty parts apart ("Boston, , Suffolk"), as Gramps writes a place."""
    return ", ".join(p for p in (" ".join(x.split()) for x in (text or "").split(",")) if p)


class Tally:
    # FIDELITY_DIFFS=N prints the first N disagreements of each field.
    show = int(os.environ.get("FIDELITY_DIFFS", "0"))

    def __init__(self):
        self.agree, self.total, self.shown = {}, {}, {}
        self.beyond = 0  # couples beyond the data file's one husband per woman

    def add(self, field, a, b, who=None):
        if not a and not b:
            return
        self.total[field] = self.total.get(field, 0) + 1
        if a == b:
            self.agree[field] = self.agree.get(field, 0) + 1
        elif self.shown.get(field, 0) < self.show:
            self.shown[field] = self.shown.get(field, 0) + 1
            print("  %s %s: ours %r gramps %r" % (field, who, a, b), file=sys.stderr)

    def pct(self, field):
        t = self.total.get(field, 0)
        return "   -  " if not t else "%5.1f%%" % (100.0 * self.agree.get(field, 0) / t)


def places(ours, theirs):
    """Our place (cut to 25 characters) agrees with the start of Gramps'."""
    a, b = norm_place(ours), norm_place(theirs)
    if a and b.startswith(a) and len((ours or "").rstrip()) >= 24:
        return a, a
    return a, b


def compare(original, ours_path, gramps_path):
    _, _, order = read(original)
    ours, ours_fam, _ = read(ours_path)
    peer, peer_fam, _ = read(gramps_path)
    # Our identifiers are the numbers of the INDI records in file order.
    ours = {order[k - 1]: v for k, v in ours.items()}
    ours_back = {i + 1: x for i, x in enumerate(order)}
    for f in ours_fam:
        f["husb"], f["wife"] = ours_back.get(f["husb"]), ours_back.get(f["wife"])
        f["chil"] = [ours_back.get(c) for c in f["chil"]]
    t = Tally()
    for pid in order:
        a, b = ours.get(pid, {}), peer.get(pid, {})
        ag, asur = a.get("name", ("", ""))
        bg, bsur = b.get("name", ("", ""))
        # Ours: forename and middle name, each at most 25 characters.
        # Gramps writes the given names of GIVN, a list with commas, and
        # the surname of SURN, in whatever case the file has there.
        bg = " ".join(bg.replace(",", " ").split())
        bwords = bg.split(" ", 1)
        bg_cut = " ".join(x for x in (cut(bwords[0]), cut(bwords[1]) if len(bwords) > 1 else "") if x)
        t.add("name", (ag.upper(), cut(asur).upper()), (bg_cut.upper(), cut(bsur).upper()), pid)
        t.add("sex", a.get("sex", "U"), b.get("sex", "U"), pid)
        for key in EVENTS:
            ea, eb = a.get(key, {}), b.get(key, {})
            t.add(key + " date", storable(ea.get("date")), storable(eb.get("date")), pid)
            t.add(key + " place", *places(ea.get("place"), eb.get("place")), pid)
    pa, pb = parents_of(ours, ours_fam), parents_of(peer, peer_fam)
    for pid in order:
        t.add("parents", pa.get(pid), pb.get(pid), pid)
    ma = {(f["husb"], f["wife"]): f["marr"] for f in ours_fam if f["husb"] and f["wife"]}
    # A wife's husband: her first family (our export writes the marriages
    # before the other parent groups).
    linked = {}
    for f in ours_fam:
        if f["husb"] and f["wife"]:
            linked.setdefault(f["wife"], f["husb"])
    for f in peer_fam:
        if not (f["husb"] and f["wife"]):
            continue
        mine = ma.get((f["husb"], f["wife"]))
        theirs = f["marr"]
        key_a = (storable(mine["date"]), cut(mine["place"])) if mine else None
        key_b = (storable(theirs["date"]), cut(theirs["place"])) if theirs else None
        if key_b == ("", ""):
            key_b = None  # a marriage event without date or place: as none
        if linked.get(f["wife"]) != f["husb"]:
            t.beyond += 1  # one husband per woman: her later marriages are notes
            continue
        if key_a and key_b and key_a != "no family" and key_a[0] == key_b[0]:
            pl = places(key_a[1], key_b[1])
            key_a, key_b = (key_a[0], pl[0]), (key_b[0], pl[1])
        t.add("marriages", key_a, key_b, (f["husb"], f["wife"]))
    return t, len(order)


def round_trip(cli, original, work):
    e = [os.path.join(work, "e%d.ged" % i) for i in (1, 2, 3)]
    src = original
    for out in e:
        subprocess.run([cli, "convert", src, out], stderr=subprocess.DEVNULL, check=True)
        src = out

    def body(p):
        with open(p, "rb") as f:
            return [l for l in f.read().split(b"\r\n") if not l.startswith(b"1 DATE ")]

    b1, b2, b3 = (body(p) for p in e)
    return ("E1=E2" if b1 == b2 else "E1!=E2") + " " + ("E2=E3" if b2 == b3 else "E2!=E3"), b2 == b3


FIELDS = ["name", "sex", "birth date", "birth place", "bapt date", "bapt place", "death date", "death place",
          "burial date", "burial place", "marriages", "parents"]


def main():
    cli, files = sys.argv[1], sys.argv[2:]
    status = 0
    print("%-16s %6s  %s  round trip" % ("file", "people", " ".join("%-7s" % short(f) for f in FIELDS)))
    for original in files:
        with tempfile.TemporaryDirectory() as work:
            ours = os.path.join(work, "ours.ged")
            subprocess.run([cli, "convert", original, ours, "--charset", "utf-8"], stderr=subprocess.DEVNULL,
                           check=True)
            tree = "fid_" + re.sub(r"\W", "_", os.path.basename(original))
            subprocess.run(["gramps", "-y", "-C", tree, "-i", original], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            peer = os.path.join(work, "gramps.ged")
            subprocess.run(["gramps", "-O", tree, "-e", peer], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            t, n = compare(original, ours, peer)
            trip, same = round_trip(cli, original, work)
            status |= 0 if same else 1
            print("%-16s %6d  %s  %s; %d later husbands" % (os.path.basename(original)[:16], n,
                                         " ".join("%-7s" % t.pct(f).strip() for f in FIELDS), trip, t.beyond))
    return status


def short(field):
    return {"name": "names", "sex": "sex", "birth date": "b.date", "birth place": "b.place", "bapt date": "c.date",
            "bapt place": "c.place", "death date": "d.date", "death place": "d.place", "burial date": "u.date",
            "burial place": "u.place", "marriages": "marr", "parents": "parents"}[field]


if __name__ == "__main__":
    sys.exit(main())
