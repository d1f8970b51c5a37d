#!/usr/bin/python3 -u
"""Checks our relationship engine against Gramps' relationship calculator
(gramps.gen.relationship, a peer program) on the sample GEDCOM files.

Each file is imported by kinhaven-cli and exported again as GEDCOM, so that
both sides read the same family (persons @I<id>@ with our ids); Gramps
imports that export. For random pairs of persons the closest blood
relationship must agree: the generations from each person up to the common
ancestor (kinhaven-cli relate --tsv, its first full or half line) against
the shortest of Gramps' common-ancestor distances, or "not related" on both
sides. Prints the figures per file; exits 1 on any disagreement.

Usage: bench/kinship_gramps.py [BUILD_DIR] [PAIRS]   (default build/native 1000)
  KH_GEDCOM=royal92.ged: only that file; KH_GRAMPS_DEPTH=N: Gramps' search
  depth in generations (default 30; royal92 then takes about 8 minutes)
Needs: apt-get install -y gramps (run with the system's /usr/bin/python3)
"""
import glob
import os
import random
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "native")
pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
depth = int(os.environ.get("KH_GRAMPS_DEPTH", "30"))  # Gramps' own default is 15
cli = os.path.join(build, "src", "cli", "kinhaven-cli")
if not os.access(cli, os.X_OK):
    sys.exit(f"no {cli}: build first")

work = tempfile.mkdtemp(prefix="kh-kinship-")
os.environ["HOME"] = os.path.join(work, "home")  # Gramps keeps its settings under HOME
os.makedirs(os.environ["HOME"])
os.environ.pop("DISPLAY", None)
try:
    from gramps.cli.user import User
    from gramps.gen.db.utils import make_database
    from gramps.gen.relationship import RelationshipCalculator
    from gramps.plugins.importer.importgedcom import importData
except ImportError as e:
    sys.exit(f"Gramps is not installed for this Python ({e}); apt-get install -y gramps")


def ours(kdf, a, b):
    """(up from a, up from b) of the closest blood relationship, or None."""
    out = subprocess.run([cli, "relate", kdf, str(a), str(b), "--tsv"], capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError(f"relate {a} {b}: {out.stderr.strip()}")
    for line in out.stdout.splitlines():
        cols = line.split("\t")
        if len(cols) == 7 and cols[5] in ("full", "half"):
            return int(cols[3]), int(cols[4])
    return None


def theirs(calc, db, pa, pb):
    """The distances of Gramps' nearest common ancestors: (total, {(up a, up b)}), or None."""
    found, _ = calc.get_relationship_distance_new(db, pa, pb, all_families=False, all_dist=True, only_birth=True)
    found = [f for f in found if f[0] >= 0 and f[1]]
    if not found:
        return None
    best = min(f[0] for f in found)
    return best, {(len(f[2]), len(f[4])) for f in found if f[0] == best}


def check(ged):
    name = os.path.basename(ged)
    kdf = os.path.join(work, name + ".kdf")
    exported = os.path.join(work, name)
    for args in ([cli, "convert", ged, kdf], [cli, "convert", kdf, exported, "--charset", "utf-8"]):
        subprocess.run(args, check=True, capture_output=True)
    ids = []
    with open(exported, encoding="utf-8") as f:
        for line in f:
            if line.startswith("0 @I") and line.rstrip().endswith(" INDI"):
                ids.append(int(line.split("@")[1][1:]))
    dbdir = tempfile.mkdtemp(dir=work)
    db = make_database("sqlite")
    db.load(dbdir)
    importData(db, exported, User())
    people = {int(p.gramps_id.lstrip("I")): p for p in db.iter_people()}
    calc = RelationshipCalculator()
    # Gramps follows every path, so its time grows steeply with the depth;
    # a pair related only beyond it is counted apart, not as a difference.
    calc.set_depth(depth)

    rng = random.Random(32)
    agree = related_ours = related_theirs = beyond = 0
    wrong = []
    t_ours = t_theirs = 0.0
    for _ in range(pairs):
        a, b = rng.sample(ids, 2)
        t0 = time.perf_counter()
        o = ours(kdf, a, b)
        t1 = time.perf_counter()
        g = theirs(calc, db, people[a], people[b])
        t2 = time.perf_counter()
        t_ours += t1 - t0
        t_theirs += t2 - t1
        related_ours += o is not None
        related_theirs += g is not None
        if o is not None and g is None and max(o) >= depth:  # Gramps stops short of its depth
            beyond += 1
        elif (o is None and g is None) or (o is not None and g is not None and sum(o) == g[0] and o in g[1]):
            agree += 1
        else:
            wrong.append((a, b, o, g))
    db.close()
    print(f"{name}: {len(ids)} persons, {pairs} random pairs: {agree} agree, {len(wrong)} differ, "
          f"{beyond} related beyond Gramps' depth of {depth} generations; "
          f"related by blood: ours {related_ours}, Gramps {related_theirs}; "
          f"time per pair: kinhaven-cli relate {1000 * t_ours / pairs:.1f} ms (a process each), "
          f"Gramps {1000 * t_theirs / pairs:.1f} ms")
    for a, b, o, g in wrong[:10]:
        print(f"  {a} {b}: ours {o}, Gramps {g}")
    return not wrong


only = os.environ.get("KH_GEDCOM")  # one file's name, to check only that one
files = sorted(glob.glob(os.path.join(root, "tests", "data", "gedcom", "*.ged")))
if not files:
    files = sorted(glob.glob(os.path.join(root, "..", "shared", "data", "gedcom", "*.ged")))
if only:
    files = [f for f in files if os.path.basename(f) == only]
if not files:
    sys.exit("no sample GEDCOM files in tests/data/gedcom")
ok = all([check(f) for f in files])
subprocess.run(["rm", "-rf", work])
sys.exit(0 if ok else 1)
