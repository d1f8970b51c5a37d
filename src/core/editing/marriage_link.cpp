// Linking husband and wife.
#include "core/editing/marriage_link.h"

#include "core/editing/person_fields.h"
#include "core/editing/record_batch.h"
#include "core/editing/spouse_placement.h"

namespace kh {

bool offeredForMarriage(const PersonTableEntry& e) {
    if (e.deleted() || !e.placed()) return false;
    // A man is offered however many wives he has, while a woman drops out as soon as she has a
    // husband.
    if (e.cSex == 'M') return true;
    return e.cSex == 'F' && e.iHusband == 0;
}

bool datesExcludeMarriage(const PersonTableEntry& h, const PersonTableEntry& w) {
    // A date of 0 is unset and rules nothing out. Equal dates exclude the marriage too, because
    // birth must come strictly before the partner's death. The next line is the same test with the
    // partners exchanged.
    if (h.dtBirth != 0 && w.dtDeath != 0 && !(h.dtBirth < w.dtDeath)) return true;
    return w.dtBirth != 0 && h.dtDeath != 0 && !(w.dtBirth < h.dtDeath);
}

LinkResult linkMarriage(Collection& c, TreeChart& t, const MarriageInput& in, const DateSettings& dates, bool bBusy,
                        const CivilDate* now) {
    LinkResult res;
    // Only the persons the lists offer can be linked: a second husband for a
    // wife would leave the first one counting her.
    if (!c.validId(in.husband) || !c.validId(in.wife) || c.entry(in.husband).cSex != 'M' ||
        c.entry(in.wife).cSex != 'F' || !offeredForMarriage(c.entry(in.husband)) ||
        !offeredForMarriage(c.entry(in.wife))) {
        res.message = IDS_CHOOSECOUPLE;
        return res;
    }
    if (datesExcludeMarriage(c.entry(in.husband), c.entry(in.wife))) {
        res.message = IDS_DATESEXCLUDEMARRIAGE;
        return res;
    }
    // An empty optional means the field was refused. The dialog is told of one field at a time, so
    // a bad marriage date hides a bad divorce date until the next OK.
    std::optional<DateValue> married = readDateField(in.marriageDate, dates, now);
    if (!married) {
        res.invalidControl = IDC_MAR_MARDATE;
        return res;
    }
    std::optional<DateValue> divorced = readDateField(in.divorceDate, dates, now);
    if (!divorced) {
        res.invalidControl = IDC_MAR_DIVDATE;
        return res;
    }

    RecordBatch batch(c);
    PersonRecord* h = batch.read(in.husband);
    // The wife is read only if the husband's record was, so the single test on w covers both
    // failures.
    PersonRecord* w = h ? batch.read(in.wife) : nullptr;
    if (!w) return res;
    // The husband's slot is his count of wives and the wife's slot her number among them, so the
    // order matters: with two wives already, his becomes 3 and she then receives 3.
    h->setIWifeSlot(int16_t(h->iWifeSlot() + 1));
    w->setIHusband(int16_t(in.husband));
    w->setIWifeSlot(h->iWifeSlot());
    w->setDate(Event::Marriage, *married);
    w->setPlace(Event::Marriage, in.marriagePlace);
    w->setSource(Event::Marriage, in.marriageSource);
    w->setDate(Event::Divorce, *divorced);
    w->setPlace(Event::Divorce, in.divorcePlace);
    w->setSource(Event::Divorce, in.divorceSource);
    if (!batch.commit()) return res;

    PersonTableEntry& we = c.entry(in.wife);
    // The table is touched only after the commit has succeeded. A date that is not present goes in
    // as 0, the value for unset.
    we.dtMarriage = datePresent(*married) ? *married : 0;
    we.dtDivorce = datePresent(*divorced) ? *divorced : 0;
    if (in.bWifeBeside)
        setwife(c, t, in.husband, in.wife, bBusy);
    else
        sethusb(c, t, in.husband, in.wife, bBusy);
    res.result = 1;
    return res;
}

}  // namespace kh
