// Linking parents and child.
#include "core/editing/parent_link.h"

#include "core/editing/child_placement.h"
#include "core/editing/record_batch.h"

namespace kh {

bool offeredAsParentOrChild(const PersonTableEntry& e) { return !e.deleted() && e.placed(); }

// An invalid child returns the defaults: no parents, both lists able to show that, and both line
// options on.
ParentChoice parentChoiceFor(const Collection& c, int child) {
    ParentChoice pc;
    if (!c.validId(child)) return pc;
    const PersonTableEntry& k = c.entry(child);
    pc.mother = k.iMother;
    pc.father = k.iFather;
    auto listed = [&](int id, char sex) {
        // Id 0 counts as listed because the " --Not Known-- " item stands for it. Anyone else must
        // be in the matching list, which means live, placed and of the right sex.
        return id == 0 || (c.validId(id) && offeredAsParentOrChild(c.entry(id)) && c.entry(id).cSex == sex);
    };
    pc.motherListed = listed(pc.mother, 'F');
    pc.fatherListed = listed(pc.father, 'M');
    // A child without parents has no line settings worth showing yet, so both options start
    // switched on whatever its flags hold.
    bool noParents = k.iMother == 0 && k.iFather == 0;
    pc.bNoStroke = noParents || (k.wFlags & PF_NOSTROKE);
    pc.bSolidLine = noParents || (k.wFlags & PF_SOLIDLINE);
    return pc;
}

namespace {

uint16_t withLineFlags(uint16_t flags, bool bNoStroke, bool bSolidLine) {
    // Both bits are cleared first so that an option switched off in the dialog really goes away;
    // the other bits pass through.
    flags = uint16_t(flags & ~(PF_NOSTROKE | PF_SOLIDLINE));
    if (bNoStroke) flags |= PF_NOSTROKE;
    if (bSolidLine) flags |= PF_SOLIDLINE;
    return flags;
}

}  // namespace

LinkResult linkParents(Collection& c, TreeChart& t, const ParentInput& in, bool bBusy) {
    LinkResult res;
    if (!c.livePerson(in.child)) {
        res.message = IDS_CHOOSECHILD;
        return res;
    }
    const PersonTableEntry& k = c.entry(in.child);
    // kKeepParent is replaced by the present link before the checks, so -1 does not reach the
    // record. Keeping a link that is 0 counts as no parent, and the next test refuses the input if
    // the other parent is 0 as well.
    int mother = in.mother == kKeepParent ? k.iMother : in.mother;
    int father = in.father == kKeepParent ? k.iFather : in.father;
    if ((mother != 0 && !c.validId(mother)) || (father != 0 && !c.validId(father)) || (mother == 0 && father == 0)) {
        res.message = IDS_CHOOSEPARENT;
        return res;
    }
    if (mother == in.child || father == in.child) {
        res.message = IDS_OWNPARENT;
        return res;
    }

    // The record is committed before the table changes, so a failed read or commit returns with
    // result 0 and the entry untouched.
    RecordBatch batch(c);
    PersonRecord* r = batch.read(in.child);
    if (!r) return res;
    r->setIMother(int16_t(mother));
    r->setIFather(int16_t(father));
    r->setWFlags(withLineFlags(r->wFlags(), in.bNoStroke, in.bSolidLine));
    if (!batch.commit()) return res;

    // The table's flags are the master (placed, deleted): only the two line
    // bits come from the dialog.
    PersonTableEntry& e = c.entry(in.child);
    e.iMother = int16_t(mother);
    e.iFather = int16_t(father);
    e.wFlags = withLineFlags(e.wFlags, in.bNoStroke, in.bSolidLine);
    // The order matters when both moves are asked for: the child first goes under its parents,
    // then the parents are placed over its new position.
    if (in.bMoveChild) setchild(c, t, mother, father, in.child, bBusy);
    if (in.bMoveParents) setparnt(c, t, mother, father, in.child, bBusy);
    res.result = 1;
    return res;
}

}  // namespace kh
