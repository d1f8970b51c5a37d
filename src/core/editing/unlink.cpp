// Removing the direct links between two persons.
#include "core/editing/unlink.h"

#include "core/editing/record_batch.h"

namespace kh {

namespace {

// Clears the parent links between two persons in both directions and reports a marriage back to
// the caller instead of dissolving it. unlinkPersons tests all six possible links in the table
// before it changes one. clearParent then takes a parent link out of the child's record and, after
// the commit, out of its table entry.
enum class Parent { Mother, Father };

// Clears the child's link to one parent in its record, then in its entry.
bool clearParent(Collection& c, int child, Parent which) {
    RecordBatch batch(c);
    PersonRecord* r = batch.read(child);
    if (!r) return false;
    if (which == Parent::Mother)
        r->setIMother(0);
    else
        r->setIFather(0);
    // The entry is cleared only after the commit has succeeded, so a failed commit leaves the
    // table as it was.
    if (!batch.commit()) return false;
    if (which == Parent::Mother)
        c.entry(child).iMother = 0;
    else
        c.entry(child).iFather = 0;
    return true;
}

}  // namespace

UnlinkResult unlinkPersons(Collection& c, int a, int b) {
    UnlinkResult res;
    if (a == 0 || b == 0 || !c.validId(a) || !c.validId(b)) {
        res.message = IDS_CHOOSETWO;
        return res;
    }
    const PersonTableEntry& ea = c.entry(a);
    const PersonTableEntry& eb = c.entry(b);
    bool bHusbandOfA = ea.iHusband == b, aHusbandOfB = eb.iHusband == a;
    bool bMotherOfA = ea.iMother == b, aMotherOfB = eb.iMother == a;
    bool bFatherOfA = ea.iFather == b, aFatherOfB = eb.iFather == a;
    if (!bHusbandOfA && !aHusbandOfB && !bMotherOfA && !aMotherOfB && !bFatherOfA && !aFatherOfB) {
        res.message = IDS_NOTLINKED;
        return res;
    }
    if (bHusbandOfA)
        res.wifeToSeparate = int16_t(a);
    else if (aHusbandOfB)
        res.wifeToSeparate = int16_t(b);
    // A failed step returns with result and message still 0, even if wifeToSeparate is already
    // set, so success is told by result.
    if (bMotherOfA && !clearParent(c, a, Parent::Mother)) return res;
    if (aMotherOfB && !clearParent(c, b, Parent::Mother)) return res;
    if (bFatherOfA && !clearParent(c, a, Parent::Father)) return res;
    if (aFatherOfB && !clearParent(c, b, Parent::Father)) return res;
    res.result = 1;
    return res;
}

}  // namespace kh
