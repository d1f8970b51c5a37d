// The person dialog: a person's own data, the parents and spouses shown
// read-only, and the picture.
#include <windows.h>
#include <commdlg.h>

#include <memory>
#include <optional>
#include <string>

#include "core/editing/person_form.h"
#include "core/privacy/privacy.h"
#include "reslib/resource_ids.h"
#include "win/base/boundary.h"
#include "win/base/dialog_util.h"
#include "win/editing/editing_commands.h"
#include "win/editing/family_dialog.h"
#include "win/base/picture_win.h"
#include "win/base/app_state.h"
#include "win/base/services.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {

// Edits one person through a PersonForm that stands between the record and the controls.
// runPersonDialog keeps the state on its stack; initDialog opens the form from the record and
// fills the controls, and readForm collects them again before a switch of event or OK. Each of
// birth, marriage and death shares one set of edits between two events, with switchEventPair
// changing the one on show. storePersonForm puts the form into the record on OK, and a control id
// returned from it or from switchEventPair means that field was refused. The picture name lives in
// the form, the loaded image and palette in the state.
struct PersonDlgState {
    bool bAdd = false;
    RecordBuffer* rec = nullptr;
    PersonForm form;
    std::unique_ptr<PictureBlock> block;
    HPALETTE palette = nullptr;
};

// Null until WM_INITDIALOG stores the pointer, and for messages that arrive earlier; INDPROC tests
// for this.
PersonDlgState* stateOf(HWND hDlg) { return reinterpret_cast<PersonDlgState*>(GetWindowLongPtrA(hDlg, DWLP_USER)); }

// The controls of one pair of events: two buttons that choose which event is on show, and the
// date, place and source edits they share.
struct PairIds {
    int first, second, date, place, source;
};
constexpr PairIds kBirthIds{IDC_IND_BIRTH, IDC_IND_BAPTISM, IDC_IND_BIRTHDATE, IDC_IND_BIRTHPLACE, IDC_IND_BIRTHSOURCE};
constexpr PairIds kMarriageIds{IDC_IND_MARRIAGE, IDC_IND_DIVORCE, IDC_IND_MARDATE, IDC_IND_MARPLACE, IDC_IND_MARSOURCE};
constexpr PairIds kDeathIds{IDC_IND_DEATH, IDC_IND_BURIAL, IDC_IND_DEATHDATE, IDC_IND_DEATHPLACE, IDC_IND_DEATHSOURCE};

// Birth and marriage are tested by name and the rest falls to death. textsOf and secondShown
// choose in the same way, so a new kind of pair would need a branch in all three.
const PairIds& idsOf(EventPair p) {
    return p == EventPair::Birth ? kBirthIds : p == EventPair::Marriage ? kMarriageIds : kDeathIds;
}
// Returns a reference into the form, so the texts can be changed through it.
EventTexts& textsOf(PersonForm& f, EventPair p) {
    return p == EventPair::Birth ? f.birth : p == EventPair::Marriage ? f.marriage : f.death;
}
// True when the later event of the pair is on show: baptism, divorce or burial.
bool secondShown(const PersonForm& f, EventPair p) {
    return p == EventPair::Birth ? f.showBaptism : p == EventPair::Marriage ? f.showDivorce : f.showBurial;
}

void showTexts(HWND hDlg, const PairIds& ids, const EventTexts& t) {
    setItemText(hDlg, ids.date, t.date);
    setItemText(hDlg, ids.place, t.place);
    setItemText(hDlg, ids.source, t.source);
}

EventTexts readTexts(HWND hDlg, const PairIds& ids) {
    // The order must match the fields of EventTexts, and the lengths 10, 25 and 15 match the edit
    // limits set in initDialog.
    return {itemText(hDlg, ids.date, 10), itemText(hDlg, ids.place, 25), itemText(hDlg, ids.source, 15)};
}

// Each pair is checked on its own two ids: the marriage pair's ids enclose
// the death pair's, so a range would clear those.
void checkPair(HWND hDlg, const PairIds& ids, bool second) {
    CheckDlgButton(hDlg, ids.first, second ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(hDlg, ids.second, second ? BST_CHECKED : BST_UNCHECKED);
}

void showPair(HWND hDlg, PersonForm& f, EventPair p) {
    const PairIds& ids = idsOf(p);
    checkPair(hDlg, ids, secondShown(f, p));
    // Only a married woman has marriage texts of her own to show here. For everyone else these
    // edits are hidden, and showWife fills the wife's controls instead.
    if (p != EventPair::Marriage || f.marriedWoman) showTexts(hDlg, ids, textsOf(f, p));
}

// A man's view of the wife on show.
void showWife(HWND hDlg, const PersonForm& f) {
    setItemText(hDlg, IDC_IND_SPOUSE, f.spouse);
    const EventTexts& t = f.wifeTexts();
    setItemText(hDlg, IDC_IND_WIFEDATE, t.date);
    setItemText(hDlg, IDC_IND_WIFEPLACE, t.place);
    setItemText(hDlg, IDC_IND_WIFESOURCE, t.source);
    // initDialog shows the two buttons under this same condition, so hidden ones are left alone.
    // Which of them is enabled depends on the wife now on show.
    if (f.wifeButtonsShown()) {
        enableItem(hDlg, IDC_IND_PREVWIFE, f.previousWifeEnabled());
        enableItem(hDlg, IDC_IND_NEXTWIFE, f.nextWifeEnabled());
    }
}

// The controls' contents into the form.
void readForm(HWND hDlg, PersonForm& f) {
    f.surname = itemText(hDlg, IDC_IND_SURNAME, 25);
    f.forename = itemText(hDlg, IDC_IND_FORENAME, 25);
    f.middle = itemText(hDlg, IDC_IND_MIDDLE, 25);
    // Neither button checked gives 0, the same value for which initDialog leaves both clear.
    f.sex = isChecked(hDlg, IDC_IND_MALE) ? 'M' : isChecked(hDlg, IDC_IND_FEMALE) ? 'F' : 0;
    f.occupation = itemText(hDlg, IDC_IND_OCCUPATION, 25);
    f.birth = readTexts(hDlg, kBirthIds);
    // The marriage edits are hidden and unfilled for anyone else; reading them would replace the
    // form's marriage texts with blanks.
    if (f.marriedWoman) f.marriage = readTexts(hDlg, kMarriageIds);
    f.death = readTexts(hDlg, kDeathIds);
    f.cremated = isChecked(hDlg, IDC_IND_CREMATED);
    f.age = itemText(hDlg, IDC_IND_AGE, 3);
    // A user field that is switched off is not read, so the value already in the form is kept.
    if (f.user.bUser1On) f.user1 = itemText(hDlg, IDC_IND_USER1, 1);
    if (f.user.bUser2On) f.user2 = itemText(hDlg, IDC_IND_USER2, 25);
    f.notes = itemText(hDlg, IDC_IND_NOTES, int(kMaxNotesLength));
}

// Leaves form.picture alone, unlike the image and palette; whoever wants the name gone must clear
// it as well.
void releasePicture(PersonDlgState& s) {
    if (s.palette) DeleteObject(s.palette);
    s.palette = nullptr;
    s.block.reset();
}

// Reads the picture; on failure says why (not found and where it was
// looked for, 36 or 37) with the given caption. A stored name (bStored)
// stays attached without a picture: a file missing today may be back
// tomorrow, and only the user drops a name.
bool attachPicture(HWND hDlg, PersonDlgState& s, const std::string& name, const std::string& caption,
                   bool bStored = false) {
    releasePicture(s);
    // A chosen name is held back until the picture has loaded, so a failure leaves nothing
    // attached. As the form's name is overwritten here, the name argument must not refer to it.
    s.form.picture = bStored ? name : std::string();
    auto fail = [&](const std::string& text) {
        MessageBoxA(hDlg, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    };
    if (findPictureFile(name).empty()) return fail(pictureNotFoundText(name));
    auto block = LoadPicture(name);
    if (!block) return fail(strings().get(IDS_PICTUREREAD));
    HPALETTE pal = nullptr;
    if (!PictureShowable(*block, pal)) return fail(strings().get(IDS_PICTURESHOW));
    // Reached only when the picture can be shown; from here the state owns the block and the
    // palette.
    s.block = std::move(block);
    s.palette = pal;
    s.form.picture = name;
    return true;
}

void showPictureState(HWND hDlg, const PersonDlgState& s) {
    // The box follows the name and the button follows the loaded image. A stored picture whose
    // file is missing is therefore checked, but cannot be enlarged.
    CheckDlgButton(hDlg, IDC_IND_PICTURE, !s.form.picture.empty() ? BST_CHECKED : BST_UNCHECKED);
    enableItem(hDlg, IDC_IND_SHOWPICTURE, s.block != nullptr);
}

void choosePicture(HWND hDlg, PersonDlgState& s) {
    std::string name = choosePictureName(hDlg);
    // The result is not needed: the caller runs showPictureState afterwards, which sets the box
    // from the form.
    if (!name.empty()) attachPicture(hDlg, s, name, kAppCaption);
}

void paintPicture(HWND hDlg, PersonDlgState& s) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a picture, since they mark the area as painted;
    // otherwise Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(hDlg, &ps);
    if (s.block) drawPictureInFrame(dc, hDlg, IDC_IND_FRAME, *s.block, s.palette);
    EndPaint(hDlg, &ps);
}

bool initDialog(HWND hDlg, PersonDlgState& s) {
    enterDialog(hDlg, IDH_PERSON, s.bAdd ? IDS_NEWPERSON : IDS_EDITPERSON);
    const Settings& st = gApp->settings;
    UserFieldSettings user{st.bUser1On, st.bUser2On, st.szUser1Label, st.szUser2Label};
    std::optional<PersonForm> form = openPersonForm(*gApp->collection, *s.rec, user, dateSettings(), strings());
    // Without a form nothing can be edited; INDPROC then ends the dialog with 0, as for Cancel.
    if (!form) return false;
    s.form = std::move(*form);
    PersonForm& f = s.form;

    setItemText(hDlg, IDC_IND_NUMBER, f.number);
    enableItem(hDlg, IDC_IND_NUMBER, st.bContinuous == 1);
    // What the privacy rule decided from the stored record and relatives.
    const int id = PersonRecord(*s.rec).iId();
    // The test looks the person up by id in the collection, so it is left out for a person who is
    // only being added.
    if (!s.bAdd && probablyLiving(*gApp->collection, id, today(), st.privacy.rule))
        setItemText(hDlg, IDC_IND_LIVING, strings().get(IDS_LIVINGFLAG));
    if (!f.mother.empty()) setItemText(hDlg, IDC_IND_MOTHER, f.mother);
    if (!f.father.empty()) setItemText(hDlg, IDC_IND_FATHER, f.father);
    // The table holds references to the form's strings, not copies, so the form must stay in place
    // while the loop runs.
    struct {
        int id, limit;
        const std::string& text;
    } edits[] = {{IDC_IND_SURNAME, 25, f.surname},
                 {IDC_IND_FORENAME, 25, f.forename},
                 {IDC_IND_MIDDLE, 25, f.middle},
                 {IDC_IND_OCCUPATION, 25, f.occupation}};
    for (auto& e : edits) {
        SendDlgItemMessageA(hDlg, e.id, EM_LIMITTEXT, WPARAM(e.limit), 0);
        setItemText(hDlg, e.id, e.text);
    }
    if (f.sex) CheckRadioButton(hDlg, IDC_IND_MALE, IDC_IND_FEMALE, f.sex == 'M' ? IDC_IND_MALE : IDC_IND_FEMALE);
    for (const PairIds* ids : {&kBirthIds, &kMarriageIds, &kDeathIds}) {
        SendDlgItemMessageA(hDlg, ids->date, EM_LIMITTEXT, 10, 0);
        SendDlgItemMessageA(hDlg, ids->place, EM_LIMITTEXT, 25, 0);
        SendDlgItemMessageA(hDlg, ids->source, EM_LIMITTEXT, 15, 0);
    }
    showPair(hDlg, f, EventPair::Birth);

    enableItem(hDlg, IDC_IND_MARRIAGE, f.marriagePairEnabled);
    enableItem(hDlg, IDC_IND_DIVORCE, f.marriagePairEnabled);
    // Two sets of marriage edits exist, and one is shown: the person's own for a married woman,
    // the wife's for anyone else.
    for (int id : {IDC_IND_MARDATE, IDC_IND_MARPLACE, IDC_IND_MARSOURCE}) showItem(hDlg, id, f.marriedWoman);
    for (int id : {IDC_IND_WIFEDATE, IDC_IND_WIFEPLACE, IDC_IND_WIFESOURCE}) showItem(hDlg, id, !f.marriedWoman);
    showItem(hDlg, IDC_IND_PREVWIFE, f.wifeButtonsShown());
    showItem(hDlg, IDC_IND_NEXTWIFE, f.wifeButtonsShown());
    // The pair's check marks are set for everybody, including an unmarried person, for whom
    // neither branch below runs.
    checkPair(hDlg, kMarriageIds, f.showDivorce);
    if (f.marriedWoman) {
        setItemText(hDlg, IDC_IND_SPOUSE, f.spouse);
        showPair(hDlg, f, EventPair::Marriage);
    } else if (f.manWithWives) {
        showWife(hDlg, f);
    }

    showPair(hDlg, f, EventPair::Death);
    CheckDlgButton(hDlg, IDC_IND_CREMATED, f.cremated ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageA(hDlg, IDC_IND_AGE, EM_LIMITTEXT, 3, 0);
    setItemText(hDlg, IDC_IND_AGE, f.age);

    // Taken out as a copy, because attachPicture overwrites form.picture. The name is then put
    // back even if the file cannot be loaded.
    std::string stored = f.picture;
    f.picture.clear();
    if (!stored.empty()) {
        char caption[128] = {};
        // Messages about the stored picture carry the dialog's own title, cut to 127 characters if
        // longer.
        GetWindowTextA(hDlg, caption, sizeof caption);
        attachPicture(hDlg, s, stored, caption, true);
    }
    showPictureState(hDlg, s);

    // A field that is off is hidden together with its label, and its edit is left unfilled;
    // readForm skips it in turn.
    showItem(hDlg, IDC_IND_USER1LABEL, f.user.bUser1On);
    showItem(hDlg, IDC_IND_USER1, f.user.bUser1On);
    if (f.user.bUser1On) {
        // An empty label keeps the template's "User 1:" or "User 2:", not a bare colon.
        if (!f.user.szUser1Label.empty()) setItemText(hDlg, IDC_IND_USER1LABEL, f.user.szUser1Label + ":");
        SendDlgItemMessageA(hDlg, IDC_IND_USER1, EM_LIMITTEXT, 1, 0);
        setItemText(hDlg, IDC_IND_USER1, f.user1);
    }
    showItem(hDlg, IDC_IND_USER2LABEL, f.user.bUser2On);
    showItem(hDlg, IDC_IND_USER2, f.user.bUser2On);
    if (f.user.bUser2On) {
        if (!f.user.szUser2Label.empty()) setItemText(hDlg, IDC_IND_USER2LABEL, f.user.szUser2Label + ":");
        SendDlgItemMessageA(hDlg, IDC_IND_USER2, EM_LIMITTEXT, 25, 0);
        setItemText(hDlg, IDC_IND_USER2, f.user2);
    }
    SendDlgItemMessageA(hDlg, IDC_IND_NOTES, EM_LIMITTEXT, 31535, 0);
    setItemText(hDlg, IDC_IND_NOTES, f.notes);
    centerdlg(hDlg);
    return true;
}

void switchPair(HWND hDlg, PersonDlgState& s, EventPair p, bool toSecond) {
    PersonForm& f = s.form;
    // A click on the event already on show changes nothing.
    if (secondShown(f, p) == toSecond) return;
    // The typed texts must be in the form before the switch, since the same edits are about to
    // show the other event.
    readForm(hDlg, f);
    const PairIds& ids = idsOf(p);
    int bad = switchEventPair(f, *s.rec, p, toSecond, dateSettings(), strings());
    if (bad) {
        // The click may already have moved the check mark, so it is set again to the event the
        // form holds as shown before the refused field is pointed out.
        checkPair(hDlg, ids, secondShown(f, p));
        rejectField(hDlg, bad);
        return;
    }
    // Without marriage texts of her own there is nothing to refill in the shared edits; only the
    // check marks change, and for a man with wives the wife's texts are shown again.
    if (p == EventPair::Marriage && !f.marriedWoman) {
        checkPair(hDlg, ids, toSecond);
        if (f.manWithWives) showWife(hDlg, f);
        return;
    }
    showPair(hDlg, f, p);
}

void pressOk(HWND hDlg, PersonDlgState& s) {
    PersonForm& f = s.form;
    readForm(hDlg, f);
    // Zero means the form was stored; otherwise this is the id of the control whose content was
    // refused.
    int bad = storePersonForm(f, *s.rec, dateSettings());
    // For the two name fields the control is filled again from the form, so that the user sees the
    // text the form now holds before the field is rejected.
    if (bad == IDC_IND_SURNAME) setItemText(hDlg, bad, f.surname);
    if (bad == IDC_IND_FORENAME) setItemText(hDlg, bad, f.forename);
    if (bad) {
        rejectField(hDlg, bad);
        return;
    }
    EndDialog(hDlg, 1);
}

}  // namespace

INT_PTR CALLBACK INDPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            // Stored before initDialog runs, so that stateOf already works for messages sent while
            // the controls are being filled.
            SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
            auto* s = reinterpret_cast<PersonDlgState*>(lParam);
            // Ending the dialog here closes it before it is shown. WM_DESTROY still follows, so
            // the clean-up is the same as for any other close.
            if (!initDialog(hDlg, *s)) EndDialog(hDlg, 0);
            return TRUE;
        }
        case WM_PAINT:
            if (PersonDlgState* s = stateOf(hDlg)) {
                paintPicture(hDlg, *s);
                return TRUE;
            }
            return FALSE;
        case WM_PALETTECHANGED:
            // A palette change caused by this dialog is ignored, since repainting for it could
            // start an endless round.
            if (HWND(wParam) != hDlg) InvalidateRect(hDlg, nullptr, TRUE);
            return TRUE;
        case WM_COMMAND: {
            PersonDlgState* s = stateOf(hDlg);
            if (!s) return FALSE;
            // Edit controls send their notices through WM_COMMAND too, and those are dropped here.
            // Enter and Esc arrive as IDOK and IDCANCEL with a high word of 0, which equals
            // BN_CLICKED, so they pass.
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            switch (LOWORD(wParam)) {
                case IDC_IND_BIRTH: switchPair(hDlg, *s, EventPair::Birth, false); return TRUE;
                case IDC_IND_BAPTISM: switchPair(hDlg, *s, EventPair::Birth, true); return TRUE;
                case IDC_IND_MARRIAGE: switchPair(hDlg, *s, EventPair::Marriage, false); return TRUE;
                case IDC_IND_DIVORCE: switchPair(hDlg, *s, EventPair::Marriage, true); return TRUE;
                case IDC_IND_DEATH: switchPair(hDlg, *s, EventPair::Death, false); return TRUE;
                case IDC_IND_BURIAL: switchPair(hDlg, *s, EventPair::Death, true); return TRUE;
                case IDC_IND_PREVWIFE:
                case IDC_IND_NEXTWIFE:
                    stepWife(s->form, LOWORD(wParam) == IDC_IND_PREVWIFE ? -1 : 1);
                    showWife(hDlg, s->form);
                    // showWife may just have disabled the button that was clicked, and a disabled
                    // control with the focus leaves the keyboard without a target. WM_NEXTDLGCTL
                    // moves the focus to OK and keeps the default button right.
                    SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDOK)), TRUE);
                    return TRUE;
                case IDC_IND_PICTURE:
                    // Also true for a stored name without an image, so the user can drop a picture
                    // whose file is gone.
                    if (s->block || !s->form.picture.empty()) {
                        releasePicture(*s);
                        s->form.picture.clear();
                    } else {
                        // Cleared while the chooser is open; showPictureState below sets the final
                        // mark.
                        CheckDlgButton(hDlg, IDC_IND_PICTURE, BST_UNCHECKED);
                        choosePicture(hDlg, *s);
                    }
                    showPictureState(hDlg, *s);
                    redrawPictureFrame(hDlg, IDC_IND_FRAME);
                    return TRUE;
                case IDC_IND_SHOWPICTURE:
                    if (s->block) runPictureWindow(hDlg, *s->block);
                    return TRUE;
                case IDOK: pressOk(hDlg, *s); return TRUE;
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
            }
            return FALSE;
        }
        case WM_DESTROY:
            // The palette has no destructor to free it, and the state is still alive here because
            // runPersonDialog waits for the window to be destroyed.
            if (PersonDlgState* s = stateOf(hDlg)) releasePicture(*s);
            leaveDialog();
            return FALSE;
    }
    return FALSE;
}

INT_PTR runPersonDialog(HWND owner, bool bAdd, RecordBuffer& rec) {
    // The dialog works on this local state through a pointer, which holds good because
    // DialogBoxParamA does not return until the dialog has closed.
    PersonDlgState s;
    s.bAdd = bAdd;
    s.rec = &rec;
    INT_PTR r =
        DialogBoxParamA(gApp->hResLib, "PersonDlg", owner, guardedDialog<INDPROC>, reinterpret_cast<LPARAM>(&s));
    // A dialog that could not be created gives -1, which is reported as 0 like Cancel.
    return r == 1 ? 1 : 0;
}

}  // namespace kh::win
