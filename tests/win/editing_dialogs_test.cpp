// The person dialog, the linking dialogs, the person list, the configuration
// dialog and the About box, opened by their commands over a small family in
// the program's own windows.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/editing/editing_commands.h"
#include "win/base/picture_win.h"
#include "win/harness.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/settings_file.h"
#include "win/app/startup.h"
#include "win/base/win_ports.h"
#include "core/support/person_writer.h"

using namespace kh;
using namespace kh::test;

namespace {

// The pane keeps a pointer to its text in its window's extra bytes, so the text is read from there
// and not through the caption. The pointer is valid because the tests run inside the program's own
// process. A null pointer reads as an empty string, so a cleared pane can be compared with "".
std::string paneText(HWND pane) {
    const char* buf = reinterpret_cast<const char*>(GetWindowLongPtrA(pane, win::kPaneBuffer));
    return buf ? buf : "";
}

// A visible window owned by owner (a message box of a dialog).
HWND waitForOwned(HWND owner, int timeoutMs = 10000) {
    HWND found = nullptr;
    // Polls every 20 ms until the deadline, since the box is opened by the dialog's thread at a
    // moment the caller cannot know. When the time runs out the result is null.
    auto end = GetTickCount() + DWORD(timeoutMs);
    while (GetTickCount() < end) {
        // EnumWindows takes a plain function pointer, so the callback cannot capture anything. The
        // owner to look for and the window found travel through the LPARAM in this struct instead.
        struct Args {
            HWND owner, found;
        } a{owner, nullptr};
        EnumWindows(
            [](HWND h, LPARAM lp) -> BOOL {
                auto* a = reinterpret_cast<Args*>(lp);
                // The owner is compared, not the parent, because a message box is a top-level
                // window owned by its dialog. The visibility test passes over a box that exists
                // but is not yet shown.
                if (IsWindowVisible(h) && GetWindow(h, GW_OWNER) == a->owner) {
                    a->found = h;
                    // FALSE ends the enumeration at the first match; TRUE below moves on to the
                    // next window.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&a));
        if ((found = a.found)) break;
        Sleep(20);
    }
    return found;
}

// The message box a dialog shows next: its caption and text; OK pressed.
SeenBox answerOwned(HWND owner) {
    // The caption and text are read before OK is pressed, because the box is destroyed by the
    // press. If no box appears in time, seen stays false and the strings stay empty, so the
    // caller's comparison with the expected message fails instead of the test hanging.
    SeenBox seen;
    if (HWND box = waitForOwned(owner)) {
        seen.seen = true;
        seen.caption = windowText(box);
        seen.text = staticTexts(box);
        pressButton(box, IDOK);
        // Waits until the box is gone, so that the next waitForOwned for the same owner cannot
        // pick up the box just answered.
        waitFor([&] { return !IsWindow(box); }, 5000);
    }
    return seen;
}

std::string text(HWND hDlg, int id) { return windowText(GetDlgItem(hDlg, id)); }
// Replaces the control's whole text in one message, with no keystrokes, so typing twice into a
// field leaves only the second text.
void type(HWND hDlg, int id, const char* t) {
    SendMessageA(GetDlgItem(hDlg, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t));
}
bool checked(HWND hDlg, int id) { return SendMessageA(GetDlgItem(hDlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
// A click handled before this returns; the dialog's loop is woken after it,
// so that a dialog ended by the click closes at once.
void click(HWND hDlg, int id) {
    // The notification goes straight to the dialog, so the button's own check mark is not touched;
    // tests that need it set send BM_SETCHECK as well. SendMessage returns only when the dialog
    // has handled the click, so one that brings up a message box would block here until the box is
    // answered. For those the tests use pressButton followed by answerOwned.
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(hDlg, id)));
    PostMessageA(hDlg, WM_NULL, 0, 0);
}
// Death still checked, with the group's tab stop, and burial clear.
bool deathPairIntact(HWND hDlg) {
    return checked(hDlg, IDC_IND_DEATH) && !checked(hDlg, IDC_IND_BURIAL) &&
           (GetWindowLongA(GetDlgItem(hDlg, IDC_IND_DEATH), GWL_STYLE) & WS_TABSTOP);
}
bool enabled(HWND hDlg, int id) { return IsWindowEnabled(GetDlgItem(hDlg, id)); }
// IsWindowVisible also looks at the parents, so a control counts as visible only while its dialog
// is on the screen too.
bool visible(HWND hDlg, int id) { return IsWindowVisible(GetDlgItem(hDlg, id)); }
// GetFocus answers only for the calling thread, and the dialog bodies run on a helper thread. The
// focus is therefore asked of the thread that owns the dialog. cbSize has to be set or the call
// fails, and then the zeroed struct gives null.
HWND focusOf(HWND hDlg) {
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    GetGUIThreadInfo(GetWindowThreadProcessId(hDlg, nullptr), &gti);
    return gti.hwndFocus;
}

// The PersonIds of a drawn list, in order.
std::vector<int> listIds(HWND hDlg, int id) {
    HWND list = GetDlgItem(hDlg, id);
    char cls[16] = {};
    GetClassNameA(list, cls, sizeof cls);
    // List boxes and combo boxes use different message numbers for the same questions, so the
    // window class decides which set is sent. Class names compare without regard to case.
    bool combo = lstrcmpiA(cls, "ComboBox") == 0;
    std::vector<int> out;
    // An error comes back as -1, which makes the loop run no times and the result empty.
    LRESULT n = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        out.push_back(int(SendMessageA(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(i), 0)));
    return out;
}
std::string itemString(HWND hDlg, int id, int index) {
    // CB_GETLBTEXT is given no buffer size and copies the whole item, so an item must stay under
    // 256 characters. An index out of range copies nothing and gives an empty string.
    char buf[256] = {};
    SendMessageA(GetDlgItem(hDlg, id), CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buf));
    return buf;
}
// Turns the selected index into the PersonId stored with the item. -1 means that nothing is
// selected, which differs from 0, the id carried by the " --Not Known-- " item of the parent
// lists.
int selected(HWND hDlg, int id) {
    HWND list = GetDlgItem(hDlg, id);
    LRESULT s = SendMessageA(list, CB_GETCURSEL, 0, 0);
    return s < 0 ? -1 : int(SendMessageA(list, CB_GETITEMDATA, WPARAM(s), 0));
}
// Selects the item of PersonId person and tells the dialog, as a click does.
void choose(HWND hDlg, int id, int person) {
    // The item is found by its stored id, not by its text. CB_SETCURSEL sends no notification of
    // its own, so CBN_SELCHANGE is sent by hand afterwards; without it the dialog would not react
    // to the new choice. If no item has the id, the selection stays as it was and the dialog is
    // still told.
    HWND list = GetDlgItem(hDlg, id);
    LRESULT n = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessageA(list, CB_GETITEMDATA, WPARAM(i), 0) == person) SendMessageA(list, CB_SETCURSEL, WPARAM(i), 0);
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list));
}

// Fixture that starts the program on a settings file of its own in the temporary folder. A test
// writes its family with add(), runs a command through drive(), and then compares the table
// entries from e() and the stored records from record(), since a link has to be right in both.
class EditingDialogs : public ProgramTest {
protected:
    void SetUp() override {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        freshSettings(std::string(dir) + "kh_dialogs_test.ini");
        // A failure inside start() ends SetUp here, before the editing commands are registered.
        ASSERT_NO_FATAL_FAILURE(start());
        win::registerEditingCommands();
    }

    Collection& c() { return *win::gApp->collection; }
    PersonTableEntry& e(int id) { return c().entry(id); }
    // The tests fill this by position, so the order of the fields matters, and mother comes before
    // father. For example {"Smith", "Tom", 'M', birth, 0, true, 2, 1} is a placed man with mother
    // 2 and father 1.
    struct Person {
        std::string surname, forename;
        char sex = 'M';
        DateValue birth = 0, death = 0;
        bool placed = true;
        // Ids of other persons, with 0 for no link. wifeSlot has two readings: for a woman it is
        // her place among her husband's wives, counted from 1, and for a man it is the number of
        // his wives. A man with three wives has 3, and the wives have 1, 2 and 3.
        int mother = 0, father = 0, husband = 0, wifeSlot = 0;
        DateValue marriage = 0;
        std::string marriagePlace{};
    };
    // Writes a person straight into the collection without a dialog. The links are stored just as
    // given, so a test has to give both sides of a marriage itself: the wife's husband and slot,
    // and the husband's count.
    void add(int id, const Person& p) {
        writePerson(c(), id, [&](PersonRecord& r) {
            r.setSurname(p.surname);
            r.setForename(p.forename);
            r.setCSex(p.sex);
            r.setDate(Event::Birth, p.birth);
            r.setDate(Event::Death, p.death);
            r.setDate(Event::Marriage, p.marriage);
            r.setPlace(Event::Marriage, p.marriagePlace);
            r.setWFlags(uint16_t(PF_BURIED | (p.placed ? PF_PLACED : 0)));
            // Spreads the persons along one row by id: person 1 stands at x 100 and person 5 at x
            // 500, both at y 50. The parent dialog test counts on that 50 when it checks how far
            // the child moved down.
            r.setIPosX(int16_t(100 * id));
            r.setIPosY(50);
            r.setIMother(int16_t(p.mother));
            r.setIFather(int16_t(p.father));
            r.setIHusband(int16_t(p.husband));
            r.setIWifeSlot(int16_t(p.wifeSlot));
        });
    }
    std::unique_ptr<RecordBuffer> record(int id) {
        // Reads the stored record afresh, so a test sees what was saved and not only what the
        // table holds. PersonRecord works on this buffer without owning it, so the caller must
        // keep the returned pointer for as long as it uses the record.
        auto b = newRecordBuffer();
        EXPECT_EQ(readkdf(c(), *b, id), 1);
        return b;
    }
    // Runs command on this thread while body drives the dialog titled title.
    void drive(const char* title, const std::function<void(HWND)>& body, const std::function<void()>& command) {
        // command opens a modal dialog and does not return until it closes, so the driving has to
        // happen on a second thread started beforehand. The flag is atomic because that thread
        // sets it and this one reads it. Bodies copy what they see into the test's variables,
        // because the controls are gone by the time the checks run.
        std::atomic<bool> found{false};
        Helper h([&] {
            HWND dlg = waitForTopLevel("#32770", title);
            if (!dlg) return;
            found = true;
            body(dlg);
            if (IsWindow(dlg)) pressButton(dlg, IDCANCEL);  // a failed check must not hang the test
        });
        command();
        // The join comes before any check, so that everything body wrote is complete when the test
        // reads it.
        h.join();
        // A fatal failure leaves only this function; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(found) << "dialog " << title << " did not open";
    }
};

TEST_F(EditingDialogs, AddPersonChecksTheFieldsAndPlacesTheNewPerson) {
    // One user field is on with a label and the other is off, so a single run shows both cases:
    // the label appears as "Rank:" and the second field and its label are hidden.
    win::gApp->settings.bUser1On = true;
    win::gApp->settings.szUser1Label = "Rank";
    win::gApp->settings.bUser2On = false;
    bool stillOpen = false, birthKept = false, dateSelected = false, dateFocused = false;
    std::string surnameAfterOk, pane, user1Label;
    bool marriageDisabled = false, firstsChecked = false, wifeButtonsHidden = false, user2Hidden = false;
    DWORD help = 0;
    drive(
        "New Person",
        [&](HWND d) {
        help = win::gApp->dwHelpContext;
        pane = paneText(win::gApp->hWndInfo1);
        marriageDisabled = !enabled(d, IDC_IND_MARRIAGE) && !enabled(d, IDC_IND_DIVORCE);
        firstsChecked = checked(d, IDC_IND_BIRTH) && checked(d, IDC_IND_MARRIAGE) && checked(d, IDC_IND_DEATH);
        wifeButtonsHidden = !visible(d, IDC_IND_PREVWIFE) && !visible(d, IDC_IND_NEXTWIFE);
        user1Label = text(d, IDC_IND_USER1LABEL);
        user2Hidden = !visible(d, IDC_IND_USER2) && !visible(d, IDC_IND_USER2LABEL);
        // An empty surname becomes "..." and the dialog stays.
        click(d, IDOK);
        surnameAfterOk = text(d, IDC_IND_SURNAME);
        stillOpen = IsWindow(d) && IsWindowVisible(d);
        // A refused birth date keeps the birth event on show.
        type(d, IDC_IND_BIRTHDATE, "31/31/1850");
        // 31 can be no month, so the date is refused whichever way round day and month are read.
        // The click on baptism would switch the shown event, but the refusal comes first and birth
        // stays checked.
        click(d, IDC_IND_BAPTISM);
        birthKept = checked(d, IDC_IND_BIRTH) && !checked(d, IDC_IND_BAPTISM);
        DWORD from = 0, to = 0;
        SendMessageA(GetDlgItem(d, IDC_IND_BIRTHDATE), EM_GETSEL, WPARAM(&from), LPARAM(&to));
        // "31/31/1850" has 10 characters, so a selection from 0 to 10 covers the whole text and
        // typing would replace it.
        dateSelected = from == 0 && to == 10;
        dateFocused = focusOf(d) == GetDlgItem(d, IDC_IND_BIRTHDATE);
        type(d, IDC_IND_SURNAME, "Smith");
        type(d, IDC_IND_FORENAME, "John");
        click(d, IDC_IND_MALE);
        // click() only tells the dialog; the radio button's own mark has to be set separately.
        SendMessageA(GetDlgItem(d, IDC_IND_MALE), BM_SETCHECK, BST_CHECKED, 0);
        type(d, IDC_IND_BIRTHDATE, "5/3/1850");
        type(d, IDC_IND_BIRTHPLACE, "Leeds");
        type(d, IDC_IND_OCCUPATION, "Weaver");
        type(d, IDC_IND_DEATHDATE, "1901");
        type(d, IDC_IND_AGE, "51");
        type(d, IDC_IND_USER1, "A");
        type(d, IDC_IND_NOTES, "Born in the mill house.");
        click(d, IDOK);
        },
        [&] { win::cmdAddPerson(main); });

    EXPECT_EQ(help, 41022u);
    // The pane was read while the dialog was up, when it showed string 26. The next checks find
    // the pane, the active dialog and the help context cleared again after closing.
    EXPECT_EQ(pane, win::strings().get(26));
    EXPECT_EQ(paneText(win::gApp->hWndInfo1), "");
    EXPECT_EQ(win::gApp->hDlgActive, nullptr);
    EXPECT_EQ(win::gApp->dwHelpContext, 0u);
    EXPECT_TRUE(marriageDisabled);
    EXPECT_TRUE(firstsChecked);
    EXPECT_TRUE(wifeButtonsHidden);
    EXPECT_EQ(user1Label, "Rank:");
    EXPECT_TRUE(user2Hidden);
    EXPECT_EQ(surnameAfterOk, "...");
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(birthKept);
    EXPECT_TRUE(dateSelected);
    EXPECT_TRUE(dateFocused);

    ASSERT_EQ(c().iMaxId, 1);
    EXPECT_EQ(c().iPersons, 1);
    EXPECT_EQ(c().iCurrent, 1);
    EXPECT_TRUE(e(1).placed());
    // With no adding to the list set, the new person goes onto the chart, at a position of 25, 25.
    EXPECT_EQ(e(1).iPosX, 25);
    EXPECT_EQ(e(1).iPosY, 25);
    EXPECT_TRUE(win::gApp->modified);
    auto b = record(1);
    PersonRecord r(*b);
    EXPECT_EQ(r.surname(), "Smith");
    EXPECT_EQ(r.forename(), "John");
    EXPECT_EQ(r.cSex(), 'M');
    EXPECT_EQ(r.occupation(), "Weaver");
    EXPECT_EQ(r.date(Event::Birth), makeDate(1850, 5, 3));  // month-day-year under this Wine
    EXPECT_EQ(r.place(Event::Birth), "Leeds");
    EXPECT_EQ(r.wAge(), 51);
    EXPECT_EQ(r.user1(), "A");
    EXPECT_EQ(r.notes(), "Born in the mill house.");
    // The length of a record is its fixed part of 464 bytes plus the notes. "Born in the mill
    // house." has 23 characters and no terminator is counted, which gives 487.
    EXPECT_EQ(r.iLength(), 464 + 23);
    // These commands need a person to work on and must be available now that one exists.
    // GetMenuState returns all bits set for an unknown id, so a command missing from the menu
    // fails this check too.
    for (int id : {IDM_PRINTCHART, IDM_DELETEPERSON, IDM_LINKMARRIAGE, IDM_LINKPARENTS, IDM_UNLINK})
        EXPECT_FALSE(GetMenuState(win::gApp->hMenu, UINT(id), MF_BYCOMMAND) & MF_GRAYED) << id;
    EXPECT_EQ(win::buttonState(ID_BTN_MAR), 1);
}

TEST_F(EditingDialogs, CancelledAddLeavesNoCurrentPerson) {
    add(1, {"Smith", "John"});
    // Person 1 is made current first, so the 0 expected below shows that cancelling does not go
    // back to the earlier choice. The count and the modified flag must stay as they were.
    c().iCurrent = 1;
    drive(
        "New Person", [&](HWND d) { pressButton(d, IDCANCEL); }, [&] { win::cmdAddPerson(main); });
    EXPECT_EQ(c().iCurrent, 0);
    EXPECT_EQ(c().iPersons, 1);
    EXPECT_FALSE(win::gApp->modified);
}

TEST_F(EditingDialogs, AddToListPutsTheNewPersonIntoThePersonList) {
    win::gApp->settings.bAddToList = true;
    // The line expected below has no bracketed id, so the setting is fixed here and not left to
    // its default.
    win::gApp->settings.bShowId = false;
    drive(
        "New Person",
        [&](HWND d) {
        type(d, IDC_IND_SURNAME, "Smith");
        type(d, IDC_IND_FORENAME, "Ann");
        type(d, IDC_IND_BIRTHDATE, "3/5/1850");
        SendMessageA(GetDlgItem(d, IDC_IND_FEMALE), BM_SETCHECK, BST_CHECKED, 0);
        click(d, IDOK);
        },
        [&] { win::cmdAddPerson(main); });
    ASSERT_EQ(c().iMaxId, 1);
    EXPECT_FALSE(e(1).placed());
    EXPECT_EQ(c().iCurrent, 0);
    HWND list = win::gApp->hWndList;
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    // The list item carries the PersonId as its data. The person is unplaced and not current,
    // because she went into the list and not onto the chart.
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 0, 0), 1);
    char line[128] = {};
    SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    // The person list's own line, as taking a person off the chart writes it.
    EXPECT_STREQ(line, "Smith, Ann    b. Mar 5, 1850  ");
    EXPECT_EQ(win::buttonState(ID_BTN_LST), 1);
}

TEST_F(EditingDialogs, AManSeesHisWivesAndAWifeEditsHerMarriage) {
    // Three wives in slots 1 to 3, so that both ends and the middle can be visited. The first two
    // have different marriage places and the third has none, which lets the place text tell them
    // apart.
    add(1, {"Smith", "John", 'M', 0, 0, true, 0, 0, 0, 3});
    add(2, {"Abel", "Ann", 'F', 0, 0, true, 0, 0, 1, 1, makeDate(1870, 3, 5), "St Mary"});
    add(3, {"Bell", "Bea", 'F', 0, 0, true, 0, 0, 1, 2, makeDate(1880, 1, 1), "St Paul"});
    add(4, {"Cole", "Cat", 'F', 0, 0, true, 0, 0, 1, 3});
    c().iCurrent = 1;
    std::string spouse1, place1, place2, spouse3;
    bool divorceShown = false, prevDisabled = false, nextDisabledAtEnd = false, editsHidden = false;
    bool deathKept = false, wifeDeathKept = false, burialShown = false;
    drive(
        "Edit Person",
        [&](HWND d) {
        spouse1 = text(d, IDC_IND_SPOUSE);
        place1 = text(d, IDC_IND_WIFEPLACE);
        // The dialog opens on the first wife, so the button for the previous one is shown but
        // disabled. A man gets the wife's date as a text, while the fields for editing a marriage
        // are hidden.
        prevDisabled = visible(d, IDC_IND_PREVWIFE) && !enabled(d, IDC_IND_PREVWIFE);
        editsHidden = !visible(d, IDC_IND_MARDATE) && visible(d, IDC_IND_WIFEDATE);
        // For a man the pair only switches which of the wife's texts show.
        click(d, IDC_IND_DIVORCE);
        // The first wife has a marriage place but no divorce place, so an empty text proves that
        // the view has switched to the divorce.
        divorceShown = checked(d, IDC_IND_DIVORCE) && text(d, IDC_IND_WIFEPLACE).empty();
        deathKept = deathPairIntact(d);
        // Goes back to the marriage before stepping on, since the place checked next is that of
        // the second wife's marriage.
        click(d, IDC_IND_MARRIAGE);
        click(d, IDC_IND_NEXTWIFE);
        place2 = text(d, IDC_IND_WIFEPLACE);
        click(d, IDC_IND_NEXTWIFE);
        spouse3 = text(d, IDC_IND_SPOUSE);
        // Two steps from the first of three wives reach the last, where only the way back is
        // enabled.
        nextDisabledAtEnd = !enabled(d, IDC_IND_NEXTWIFE) && enabled(d, IDC_IND_PREVWIFE);
        pressButton(d, IDCANCEL);
        },
        [&] { win::cmdEditPerson(main); });
    EXPECT_EQ(spouse1, "Ann Abel");
    EXPECT_EQ(place1, "St Mary");
    EXPECT_TRUE(prevDisabled);
    EXPECT_TRUE(editsHidden);
    EXPECT_TRUE(divorceShown);
    EXPECT_TRUE(deathKept) << "the marriage pair left the death pair alone";
    EXPECT_EQ(place2, "St Paul");
    EXPECT_EQ(spouse3, "Cat Cole");
    EXPECT_TRUE(nextDisabledAtEnd);
    EXPECT_FALSE(win::gApp->modified);

    c().iCurrent = 2;
    std::string husband, marPlace;
    drive(
        "Edit Person",
        [&](HWND d) {
        husband = text(d, IDC_IND_SPOUSE);
        marPlace = text(d, IDC_IND_MARPLACE);
        // The variable is used again for the opposite case: a wife sees the editable marriage
        // fields and not the texts.
        editsHidden = visible(d, IDC_IND_MARDATE) && !visible(d, IDC_IND_WIFEDATE);
        // One pair of fields serves both marriage and divorce. After this click the date and place
        // typed below belong to the divorce, and the checks at the end make sure that the marriage
        // data shown before was not overwritten.
        click(d, IDC_IND_DIVORCE);
        wifeDeathKept = deathPairIntact(d);
        click(d, IDC_IND_BURIAL);
        // Switching death to burial must leave the other pair on divorce, so the two pairs of
        // radio buttons are independent in both directions.
        burialShown = checked(d, IDC_IND_BURIAL) && !checked(d, IDC_IND_DEATH) && checked(d, IDC_IND_DIVORCE);
        type(d, IDC_IND_MARDATE, "1890");
        type(d, IDC_IND_MARPLACE, "Court");
        click(d, IDOK);
        },
        [&] { win::cmdEditPerson(main); });
    EXPECT_TRUE(wifeDeathKept);
    EXPECT_TRUE(burialShown);
    EXPECT_EQ(husband, "John Smith");
    EXPECT_EQ(marPlace, "St Mary");
    EXPECT_TRUE(editsHidden);
    auto b = record(2);
    PersonRecord r(*b);
    EXPECT_EQ(r.date(Event::Marriage), makeDate(1870, 3, 5));
    EXPECT_EQ(r.place(Event::Marriage), "St Mary");
    // The upper 16 bits of a date hold the year. Only the year was typed, so only that part is
    // compared.
    EXPECT_EQ(r.date(Event::Divorce) >> 16, 1890u);
    EXPECT_EQ(r.place(Event::Divorce), "Court");
    EXPECT_TRUE(win::gApp->modified);
}

// The access letters of a dialog's controls that are used more than once.
std::string repeatedMnemonics(HWND hDlg) {
    // Walks the dialog's direct children, hidden ones included, and notes the letter after each
    // ampersand. With "&Name" and "&Notes" the n is seen twice and the result is "n"; an empty
    // result means that no letter repeats. An ampersand at the very end of a text has no letter
    // and is passed over.
    std::string seen, twice;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        std::string t = windowText(h);
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i] != '&') continue;
            // Access letters work without regard to case, so they are compared in lower case. The
            // index moves past the letter as well, so that "&&", which shows a plain ampersand, is
            // skipped as a pair and its second half does not start a new letter.
            char c = char(tolower(static_cast<unsigned char>(t[++i])));
            if (c == '&') continue;
            if (seen.find(c) != std::string::npos) twice += c;
            seen += c;
        }
    }
    return twice;
}

TEST_F(EditingDialogs, PersonDialogShowsLongValuesWholeWithUniqueAccessLetters) {
    win::gApp->settings.bUser1On = true;
    win::gApp->settings.szUser1Label = "Served in the militia of";  // 24 characters
    win::gApp->settings.bUser2On = true;
    win::gApp->settings.szUser2Label = "";
    add(7, {"Montgomery-Fitzwilliamson", "Hubert Blaine Charles Dav", 'M'});
    add(8, {"Abernethy-Cunningham", "Wilhelmina Georgiana", 'F'});
    // Gives the man a mother, a father and a wife with long names, so that the three name texts
    // and the user label are tested near their limits together.
    add(1, {"Smith", "John", 'M', 0, 0, true, 8, 7, 0, 1});
    add(2, {"Abernethy-Cunningham", "Philippa Georgiana Louise", 'F', 0, 0, true, 0, 0, 1, 1});
    c().iCurrent = 1;
    std::vector<std::string> cut;
    std::string user2Label, repeated;
    bool spouseBelowTitle = false;
    drive(
        "Edit Person",
        [&](HWND d) {
        for (int id : {IDC_IND_MOTHER, IDC_IND_FATHER, IDC_IND_SPOUSE, IDC_IND_USER1LABEL}) {
            HWND h = GetDlgItem(d, id);
            RECT r;
            GetClientRect(h, &r);
            // Measures the text in the control's own window and compares it with the client width.
            // The texts that do not fit are collected, so a failure prints which ones were cut.
            if (win::textWidth(h, windowText(h)) > r.right) cut.push_back(windowText(h));
        }
        user2Label = text(d, IDC_IND_USER2LABEL);
        RECT spouse, radio;
        GetWindowRect(GetDlgItem(d, IDC_IND_SPOUSE), &spouse);
        GetWindowRect(GetDlgItem(d, IDC_IND_MARRIAGE), &radio);
        // The radio button sits at the top of the marriage group. The spouse's text has to begin
        // at or below the button's lower edge to stay clear of the group's border.
        spouseBelowTitle = spouse.top >= radio.bottom;
        repeated = repeatedMnemonics(d);
        pressButton(d, IDCANCEL);
        },
        [&] { win::cmdEditPerson(main); });
    EXPECT_EQ(cut, std::vector<std::string>{});
    EXPECT_EQ(user2Label, "User 2:") << "an empty label shows no bare colon";
    EXPECT_TRUE(spouseBelowTitle) << "the spouse cuts the marriage group's border";
    EXPECT_EQ(repeated, "");
    drive(
        "Configuration",
        [&](HWND d) {
        repeated = repeatedMnemonics(d);
        pressButton(d, IDCANCEL);
        },
        [&] { win::cmdConfigure(main); });
    EXPECT_EQ(repeated, "") << "configuration dialog";
}

// A picture whose file is missing is reported by its name with the folders
// it was looked for in; the name stays (only the user drops it).
TEST_F(EditingDialogs, AMissingPictureIsReportedAndKept) {
    add(1, {"Smith", "John"});
    {
        // add() has no picture field, so the record is read back, changed in its buffer and
        // written again.
        auto b = record(1);
        PersonRecord(*b).setPicture("NOSUCH.BMP");
        ASSERT_EQ(writekdf(c(), *b, 1), 1);
    }
    c().iCurrent = 1;
    SeenBox box;
    bool pictureOn = false, showOff = false;
    // drive() does not fit here, because the first window with the dialog's title is the message
    // box and not the dialog. The two are therefore handled one after the other on a helper of the
    // test's own.
    Helper h([&] {
        // The report comes while the dialog opens, under the dialog's caption.
        HWND first = waitForTopLevel("#32770", "Edit Person");
        if (!first) return;
        box.seen = true;
        box.text = staticTexts(first);
        pressButton(first, IDOK);
        HWND d = nullptr;
        waitFor([&] {
            d = findTopLevel("#32770", "Edit Person");
            // The box and the dialog share window class and title. The dialog is recognised as a
            // different window that contains the picture control, which a message box lacks.
            return d && d != first && GetDlgItem(d, IDC_IND_PICTURE);
        });
        if (!d) return;
        pictureOn = checked(d, IDC_IND_PICTURE);
        showOff = !enabled(d, IDC_IND_SHOWPICTURE);
        // OK is used and not Cancel, so that the dialog saves the record and the name is shown to
        // survive the saving.
        click(d, IDOK);
    });
    win::cmdEditPerson(main);
    h.join();
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.text, win::pictureNotFoundText("NOSUCH.BMP"));
    // rfind with start 0 can match only at the beginning, so this tests how the message starts.
    // The next check wants the current folder among those listed.
    EXPECT_EQ(box.text.rfind("The picture NOSUCH.BMP was not found in ", 0), 0u) << box.text;
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_NE(box.text.find(current), std::string::npos) << box.text;
    EXPECT_TRUE(pictureOn);
    EXPECT_TRUE(showOff);
    auto b = record(1);
    EXPECT_EQ(PersonRecord(*b).picture(), "NOSUCH.BMP");
}

// A small "living" beside the dates says what the privacy rule decided.
TEST_F(EditingDialogs, PersonDialogSaysWhenThePersonIsProbablyLiving) {
    // Neither person has a death date, so the missing date alone cannot decide the flag; the
    // births in 1990 and 1780 make the difference.
    add(1, {"Young", "Anna", 'F', makeDate(1990, 3, 4)});
    add(2, {"Old", "Edgar", 'M', makeDate(1780, 4, 4)});
    std::string flag[3];
    for (int id : {1, 2}) {
        c().iCurrent = int16_t(id);
        drive(
            "Edit Person",
            [&](HWND d) {
            flag[id] = text(d, IDC_IND_LIVING);
            pressButton(d, IDCANCEL);
            },
            [&] { win::cmdEditPerson(main); });
    }
    EXPECT_EQ(flag[1], "living");
    EXPECT_EQ(flag[2], "");
}

TEST_F(EditingDialogs, MarriageDialogOffersPlacedFreePersonsAndChecksTheDates) {
    // The family covers each reason to be offered or left out. A man who has a wife may marry
    // again, a woman with a husband is not offered, and a person off the chart is missing from the
    // lists.
    add(1, {"Smith", "John", 'M', makeDate(1850, 1, 1)});
    add(2, {"Abel", "Ann", 'F', 0, makeDate(1840, 1, 1)});
    add(3, {"Bell", "Bea", 'F', makeDate(1855, 1, 1)});
    add(4, {"Cole", "Cat", 'F', 0, 0, true, 0, 0, 1, 1});  // already a wife
    add(5, {"Dean", "Dan", 'M', 0, 0, false});             // not on the chart
    // add() gave him no wives although person 4 is stored as his first. The count is put right in
    // the table, so that the next wife gets slot 2.
    e(1).iWifeSlot = 1;
    c().iCurrent = 3;
    std::vector<int> men, women;
    std::string item0, box52, box41, caption;
    int current = 0;
    bool dateKept = false;
    drive(
        "Link Husband and Wife",
        [&](HWND d) {
        men = listIds(d, IDC_MAR_MEN);
        women = listIds(d, IDC_MAR_WOMEN);
        item0 = itemString(d, IDC_MAR_MEN, 0);
        current = selected(d, IDC_MAR_WOMEN);
        // The current person had been selected in her list, so that choice is cleared first to see
        // what OK says without one. pressButton is used because the answer is a message box.
        SendMessageA(GetDlgItem(d, IDC_MAR_WOMEN), CB_SETCURSEL, WPARAM(-1), 0);
        pressButton(d, IDOK);
        SeenBox b = answerOwned(d);
        box52 = b.text;
        caption = b.caption;
        choose(d, IDC_MAR_MEN, 1);
        // This woman died in 1840 and the man was born in 1850, so they cannot have married and OK
        // is answered with string 41.
        choose(d, IDC_MAR_WOMEN, 2);
        pressButton(d, IDOK);
        box41 = answerOwned(d).text;
        choose(d, IDC_MAR_WOMEN, 3);
        type(d, IDC_MAR_MARDATE, "1/1/18x");
        click(d, IDOK);
        // An unreadable date is refused without a message box: the dialog stays and the focus goes
        // to the date field.
        dateKept = IsWindowVisible(d) && focusOf(d) == GetDlgItem(d, IDC_MAR_MARDATE);
        type(d, IDC_MAR_MARDATE, "6/1/1875");
        type(d, IDC_MAR_MARPLACE, "St Mary");
        click(d, IDOK);
        },
        [&] { win::cmdLinkMarriage(main); });
    EXPECT_EQ(men, std::vector<int>({1}));
    EXPECT_EQ(women, std::vector<int>({2, 3}));
    EXPECT_EQ(item0, "Smith, John (1)/b.1850/0/");
    EXPECT_EQ(current, 3);
    EXPECT_EQ(caption, "Link Husband and Wife");
    EXPECT_EQ(box52, win::strings().get(52));
    EXPECT_EQ(box41, win::strings().get(41));
    EXPECT_TRUE(dateKept);
    EXPECT_EQ(e(3).iHusband, 1);
    // Slot 1 belongs to the wife he already has, so the new one takes slot 2.
    EXPECT_EQ(e(3).iWifeSlot, 2);
    EXPECT_EQ(e(3).dtMarriage, makeDate(1875, 6, 1));
    EXPECT_EQ(c().iCurrent, 3) << "the wife was placed beside her husband";
    auto b = record(3);
    EXPECT_EQ(PersonRecord(*b).place(Event::Marriage), "St Mary");
    EXPECT_TRUE(win::gApp->modified);
    EXPECT_FALSE(win::gApp->bBusy);
}

TEST_F(EditingDialogs, ParentDialogShowsTheChildsParentsAndLinks) {
    add(1, {"Smith", "John"});
    add(2, {"Abel", "Ann", 'F'});
    add(3, {"Smith", "Tom"});
    add(4, {"Off", "Olga", 'F', 0, 0, false});
    // Her mother 4 is off the chart and so cannot appear in the mothers' list. This person shows
    // that a link the dialog cannot display is still not lost.
    add(5, {"Smith", "Sue", 'F', 0, 0, true, 4, 0});  // her mother is not on the chart
    add(6, {"Smith", "Will", 'M', 0, 0, true, 2, 1});
    c().iCurrent = 6;
    std::vector<int> fathers, mothers;
    std::string notKnown, box20, box21, box22;
    int childSel = 0, motherSel = 0, fatherSel = 0, motherAfterSue = 0;
    bool linesChecked = false, moveChild = false, listsEnabled = false;
    drive(
        "Link Parents and Child",
        [&](HWND d) {
        // The first entry of both parent lists has id 0 and stands for a parent who is not known.
        // The fathers' list includes the child himself, so the dialog has to refuse that choice
        // when OK is pressed, which is tested further down.
        fathers = listIds(d, IDC_PAR_FATHER);
        mothers = listIds(d, IDC_PAR_MOTHER);
        notKnown = itemString(d, IDC_PAR_FATHER, 0);
        childSel = selected(d, IDC_PAR_CHILD);
        motherSel = selected(d, IDC_PAR_MOTHER);
        fatherSel = selected(d, IDC_PAR_FATHER);
        listsEnabled = enabled(d, IDC_PAR_MOTHER) && enabled(d, IDC_PAR_FATHER);
        moveChild = checked(d, IDC_PAR_MOVECHILD) && !checked(d, IDC_PAR_MOVEPARENTS);
        // With no child chosen, OK is answered with string 20. The next two refusals are both
        // parents unknown, string 21, and a child chosen as his own father, string 22.
        SendMessageA(GetDlgItem(d, IDC_PAR_CHILD), CB_SETCURSEL, WPARAM(-1), 0);
        pressButton(d, IDOK);
        box20 = answerOwned(d).text;
        choose(d, IDC_PAR_CHILD, 3);  // no parents: both lists on " --Not Known-- "
        pressButton(d, IDOK);
        box21 = answerOwned(d).text;
        // A mother who is off the chart leaves the list without a choice.
        choose(d, IDC_PAR_CHILD, 5);
        motherAfterSue = selected(d, IDC_PAR_MOTHER);
        choose(d, IDC_PAR_CHILD, 3);
        linesChecked = checked(d, IDC_PAR_NOSTROKE) && checked(d, IDC_PAR_SOLIDLINE);
        choose(d, IDC_PAR_FATHER, 3);
        pressButton(d, IDOK);
        box22 = answerOwned(d).text;
        // Choosing the child again loads her own parents in place of the father picked for the
        // person before. Only the father is then set, and the mothers' list stays without a
        // choice.
        choose(d, IDC_PAR_CHILD, 5);
        choose(d, IDC_PAR_FATHER, 1);
        click(d, IDOK);
        },
        [&] { win::cmdLinkParents(main); });
    EXPECT_EQ(fathers, std::vector<int>({0, 1, 3, 6}));
    EXPECT_EQ(mothers, std::vector<int>({0, 2, 5}));
    EXPECT_EQ(notKnown, " --Not Known-- ");
    EXPECT_EQ(childSel, 6);
    EXPECT_EQ(motherSel, 2);
    EXPECT_EQ(fatherSel, 1);
    EXPECT_TRUE(listsEnabled);
    EXPECT_TRUE(moveChild);
    EXPECT_EQ(motherAfterSue, -1);
    EXPECT_TRUE(linesChecked);
    EXPECT_EQ(box20, win::strings().get(20));
    EXPECT_EQ(box21, win::strings().get(21));
    EXPECT_EQ(box22, win::strings().get(22));
    EXPECT_EQ(e(5).iFather, 1);
    EXPECT_EQ(e(5).iMother, 4) << "the mother off the chart is kept";
    auto b = record(5);
    EXPECT_EQ(PersonRecord(*b).iFather(), 1);
    EXPECT_EQ(PersonRecord(*b).iMother(), 4);
    EXPECT_EQ(c().iCurrent, 5);
    // The child is centred under the father: his left edge plus half his width, less half of hers.
    // With widths of 80 and 60 and the father at x 100, she would stand at 100 + 40 - 30 = 110.
    // Her old position from add() was x 500.
    EXPECT_EQ(e(5).iPosX, e(1).iPosX + e(1).iBoxWidth / 2 - e(5).iBoxWidth / 2) << "the child moved under its father";
    // One row below the father, who stands at y 50.
    EXPECT_EQ(e(5).iPosY, 50 + win::gApp->chart.metrics.iRowPitch);
    EXPECT_TRUE(win::gApp->modified);
}

TEST_F(EditingDialogs, UnlinkRemovesParentsAtOnceAndTheMarriageAfterwards) {
    // One small family with both kinds of link: a marriage between 1 and 2, and a child 3 with
    // both as parents.
    add(1, {"Smith", "John", 'M', 0, 0, true, 0, 0, 0, 1});
    add(2, {"Abel", "Ann", 'F', 0, makeDate(1900, 1, 1), true, 0, 0, 1, 1, makeDate(1870, 1, 1), "St Mary"});
    add(3, {"Smith", "Tom", 'M', makeDate(1872, 2, 2), 0, true, 2, 1});
    std::string box23, box24, caption, item;
    drive(
        "Remove Link",
        [&](HWND d) {
        item = itemString(d, IDC_UNL_FIRST, 2);
        // OK with nobody chosen is answered with string 23; the same person chosen in both lists
        // gives string 24.
        pressButton(d, IDOK);
        SeenBox b = answerOwned(d);
        box23 = b.text;
        caption = b.caption;
        choose(d, IDC_UNL_FIRST, 3);
        choose(d, IDC_UNL_SECOND, 3);
        pressButton(d, IDOK);
        box24 = answerOwned(d).text;
        // The child and the mother are chosen, so only that link goes. The father's link has to
        // stay, as the checks below confirm.
        choose(d, IDC_UNL_SECOND, 2);
        click(d, IDOK);
        },
        [&] { win::cmdUnlink(main); });
    EXPECT_EQ(item, "Smith, Tom (3)/b.1872//");
    EXPECT_EQ(caption, "Remove Link");
    EXPECT_EQ(box23, win::strings().get(23));
    EXPECT_EQ(box24, win::strings().get(24));
    EXPECT_EQ(e(3).iMother, 0);
    EXPECT_EQ(e(3).iFather, 1);

    drive(
        "Remove Link",
        [&](HWND d) {
        // The two persons chosen are now husband and wife. This link is removed by a command
        // posted to the window, so it may still be in place when cmdUnlink returns and the test
        // has to wait for the change.
        choose(d, IDC_UNL_FIRST, 1);
        choose(d, IDC_UNL_SECOND, 2);
        click(d, IDOK);
        },
        [&] { win::cmdUnlink(main); });
    // The separate-a-wife command was posted for the wife.
    ASSERT_TRUE(waitFor([&] { return e(2).iHusband == 0; }, 5000));
    // The husband's count falls from 1 to 0. In the wife's record the marriage date and place are
    // cleared as well, while her death date has nothing to do with the link and stays.
    EXPECT_EQ(e(1).iWifeSlot, 0);
    auto b = record(2);
    PersonRecord r(*b);
    EXPECT_EQ(r.iHusband(), 0);
    EXPECT_EQ(r.date(Event::Marriage), 0u);
    EXPECT_EQ(r.place(Event::Marriage), "");
    EXPECT_EQ(r.date(Event::Death), makeDate(1900, 1, 1));
}

TEST_F(EditingDialogs, AWidenedUnlinkDialogCentresItsButtonsInItsClientArea) {
    add(1, {"Montgomery-Fitzwilliams", "Bartholomew Augustine", 'M', makeDate(1850, 1, 1), makeDate(1901, 1, 1)});
    add(2, {"Abel", "Ann", 'F'});
    int left = 0, right = 0;
    bool widened = false;
    drive(
        "Remove Link",
        [&](HWND d) {
        RECT cr, ok, cancel, list;
        GetClientRect(d, &cr);
        GetWindowRect(GetDlgItem(d, IDOK), &ok);
        GetWindowRect(GetDlgItem(d, IDCANCEL), &cancel);
        GetWindowRect(GetDlgItem(d, IDC_UNL_FIRST), &list);
        // Turns screen coordinates into the dialog's client coordinates, the ones GetClientRect
        // uses. The 2 stands for the two corners of a RECT handed over as points.
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&ok), 2);
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&cancel), 2);
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&list), 2);
        RECT templ{0, 0, 244, 0};  // the lists' width in the template
        // Converts dialog units into pixels for the dialog's own font, so that the template width
        // can be compared with the real width of the list.
        MapDialogRect(d, &templ);
        widened = list.right - list.left > templ.right;
        left = ok.left;
        right = cr.right - cancel.right;
        pressButton(d, IDCANCEL);
        },
        [&] { win::cmdUnlink(main); });
    // Without widening, the template's own layout would be measured and the test would prove
    // nothing, so this is a condition and not just a check.
    ASSERT_TRUE(widened) << "the long name widens the lists";
    // Compares the gap left of OK with the gap right of Cancel. One pixel is allowed because an
    // odd remainder cannot be split evenly.
    EXPECT_LE(std::abs(left - right), 1) << "OK " << left << " from the left, Cancel " << right << " from the right";
}

// The closed item of a linking combo box whose list is wider than its text
// area: the dates end inside the item, and nothing is drawn beyond it.
TEST_F(EditingDialogs, AClosedPersonComboKeepsItsDatesInsideItsTextArea) {
    HWND combo = CreateWindowA("ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0, 0,
                               300, 200, main, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(combo);
    win::addPersonItem(combo, "Smith, John (1)/b.1850/d.1901/", 1);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's device context, because a new memory context holds a monochrome
    // bitmap and would give a monochrome one here.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 300, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 300, 20};
    // A white ground lets any pixel of another colour count as drawn.
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // The drawing function is called directly with a request filled in by hand, as Windows would
    // send it for the closed part of the combo box. ODS_COMBOBOXEDIT marks it as that part and not
    // as a line of the open list.
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_COMBOBOX;
    d.itemID = 0;
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = ODS_COMBOBOXEDIT;
    d.hwndItem = combo;
    d.hDC = dc;
    // The item is 200 wide in a bitmap of 300, so anything drawn past the item lands in the
    // columns from 200 to 299, where it can be found.
    d.rcItem = {0, 0, 200, 16};
    win::ColumnEnds cols;
    cols.birthRight = 100;
    cols.deathRight = 230;  // the list's column, beyond the closed item
    win::drawPersonItem(d, cols);
    // Looks at the columns from "from" up to but not including "to", over the 16 rows of the item.
    auto inked = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 16; ++y)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) return true;
        return false;
    };
    EXPECT_FALSE(inked(200, 300)) << "drawn under the drop button";
    // The whole death date shows: ink begins about its width left of the item's end.
    int first = 120;
    while (first < 200 && !inked(first, first + 1)) ++first;
    // The date should end about 2 pixels inside the item, at 198, and 3 more are allowed for the
    // letter's own margin. If the text is 40 wide, its ink has to begin at 161 or earlier; a later
    // start means that the date was cut on the left.
    EXPECT_LE(first, 198 - win::textWidth(combo, "d.1901") + 3) << "the death date is cut";
    // The bitmap has to be taken out of the context first, since one that is still selected cannot
    // be deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    DestroyWindow(combo);
}

TEST_F(EditingDialogs, DeleteAndRestoreThroughThePersonList) {
    add(1, {"Smith", "John"});
    // Persons 1 and 2 are joined as father and child, so neither can be deleted. Only person 3,
    // who has no links, is offered.
    add(2, {"Abel", "Ann", 'F', 0, 0, true, 0, 1});
    add(3, {"Free", "Fay", 'F'});
    c().iCurrent = 3;
    std::vector<int> offered;
    std::string caption;
    drive(
        "Delete Person",
        [&](HWND d) {
        offered = listIds(d, IDC_LST_LIST);
        SendMessageA(GetDlgItem(d, IDC_LST_LIST), LB_SETCURSEL, 0, 0);
        click(d, IDOK);
        },
        [&] { win::cmdDeletePerson(main); });
    EXPECT_EQ(offered, std::vector<int>({3}));
    // Deleting sets a flag and lowers the count but keeps the entry, which is what lets the
    // restore command bring the person back below.
    EXPECT_TRUE(e(3).deleted());
    EXPECT_EQ(c().iPersons, 2);
    EXPECT_EQ(c().iCurrent, 0);

    drive(
        "Restore Deleted Person",
        [&](HWND d) {
        offered = listIds(d, IDC_LST_LIST);
        click(d, IDOK);  // nothing chosen: the dialog stays
        if (!IsWindowVisible(d)) return;
        SendMessageA(GetDlgItem(d, IDC_LST_LIST), LB_SETCURSEL, 0, 0);
        click(d, IDOK);
        },
        [&] { win::cmdRestorePerson(main); });
    EXPECT_EQ(offered, std::vector<int>({3}));
    EXPECT_FALSE(e(3).deleted());
    EXPECT_EQ(c().iPersons, 3);

    // With nobody free of links, string 30 under caption string 9.
    e(3).wFlags |= PF_DELETED;
    // The only person without links is marked as deleted again, so there is no one to offer. The
    // command shows a message box in place of its dialog, hence a helper that answers a box and
    // not drive().
    SeenBox box;
    {
        Helper h = answerMessageBox(box, IDOK);
        win::cmdDeletePerson(main);
    }
    EXPECT_EQ(box.caption, "Delete Person");
    EXPECT_EQ(box.text, win::strings().get(30));
}

TEST_F(EditingDialogs, SeparateTheCurrentWife) {
    // Two wives, and the first is separated, so the second has to move up from slot 2 to slot 1
    // and the husband's count has to fall from 2 to 1.
    add(1, {"Smith", "John", 'M', 0, 0, true, 0, 0, 0, 2});
    add(2, {"Abel", "Ann", 'F', 0, 0, true, 0, 0, 1, 1});
    add(3, {"Bell", "Bea", 'F', 0, 0, true, 0, 0, 1, 2});
    c().iCurrent = 2;
    win::cmdSeparateWife(main, 0);
    EXPECT_EQ(e(2).iHusband, 0);
    EXPECT_EQ(e(3).iWifeSlot, 1);
    EXPECT_EQ(e(1).iWifeSlot, 1);
    // The other wife's stored record is read as well, since her new slot must be saved and not
    // only changed in the table.
    auto b = record(3);
    EXPECT_EQ(PersonRecord(*b).iWifeSlot(), 1);
    EXPECT_EQ(win::buttonState(ID_BTN_SEP), 3);
    EXPECT_TRUE(win::gApp->modified);
}

// A refused OK keeps nothing: Cancel then leaves every setting as it was.
TEST_F(EditingDialogs, ConfigurationRefusesAGridHeightAndCancelKeepsEverything) {
    const bool user1Before = win::gApp->settings.bUser1On;
    const std::string label1Before = win::gApp->settings.szUser1Label;
    bool stayed = false;
    int spinMin = 0;
    drive(
        "Configuration",
        [&](HWND d) {
        // The spin control keeps its lower limit in its window's extra bytes. The limit is 1, so
        // the 0 typed below is out of range.
        spinMin = GetWindowWord(GetDlgItem(d, IDC_CFG_GRIDROWSSPIN), win::kSpinMin);
        SendMessageA(GetDlgItem(d, IDC_CFG_MINPROGMAN), BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(GetDlgItem(d, IDC_CFG_USER1ON), BM_SETCHECK, BST_CHECKED, 0);
        // The check mark was set without a notification, so the dialog is told here. It can then
        // react to the user field being switched on before its label is emptied.
        click(d, IDC_CFG_USER1ON);
        type(d, IDC_CFG_USER1LABEL, "");
        type(d, IDC_CFG_GRIDROWS, "0");
        // Several settings have been changed by now and just one value is bad. The checks after
        // Cancel look for the others, to show that the refused OK did not save a part of them.
        click(d, IDOK);
        stayed = IsWindowVisible(d) && focusOf(d) == GetDlgItem(d, IDC_CFG_GRIDROWS);
        pressButton(d, IDCANCEL);
        },
        [&] { win::cmdConfigure(main); });
    EXPECT_EQ(spinMin, 1);
    EXPECT_TRUE(stayed);
    for (auto [section, key] :
         {std::pair{"Setup", "mp"}, {"Setup", "sw"}, {"UserFields", "f1"}, {"UserFields", "c1"}, {"Setup", "gh"}})
        EXPECT_FALSE(win::readSetting(section, key)) << key << ": nothing kept after the refused OK";
    EXPECT_EQ(win::gApp->settings.bUser1On, user1Before);
    EXPECT_EQ(win::gApp->settings.szUser1Label, label1Before);

    add(1, {"Smith", "John"});
    // The width with the settings as they were, for comparison after the id is added to the box.
    int before = e(1).iBoxWidth;
    drive(
        "Configuration",
        [&](HWND d) {
        type(d, IDC_CFG_GRIDROWS, "3");
        SendMessageA(GetDlgItem(d, IDC_CFG_SHOWID), BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(GetDlgItem(d, IDC_CFG_BOXDATES), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(GetDlgItem(d, IDC_CFG_BOXDATESUSER2), BM_SETCHECK, BST_CHECKED, 0);
        click(d, IDOK);
        },
        [&] { win::cmdConfigure(main); });
    // The fallback "?" makes a missing setting show up as a difference. Each choice is checked in
    // the settings file and then in the running program, because OK has to change both.
    EXPECT_EQ(win::readSetting("Setup", "gh").value_or("?"), "3");
    EXPECT_EQ(win::readSetting("Setup", "df").value_or("?"), "1162");
    EXPECT_EQ(win::readSetting("Setup", "ai").value_or("?"), "1");
    EXPECT_EQ(win::gApp->settings.iGridRows, 3);
    EXPECT_TRUE(win::gApp->settings.bShowId);
    // The collection has its own copy of this setting and needs it to measure the boxes, so it has
    // to be updated along with the settings.
    EXPECT_TRUE(c().bShowId);
    ASSERT_NE(c().treeCanvas, nullptr) << "names are measured in the tree window";
    EXPECT_GT(e(1).iBoxWidth, before) << "the bracketed id widens the box";
}

TEST_F(EditingDialogs, AboutBoxShowsTheVersion) {
    std::string version;
    DWORD help = 1;
    drive(
        "About Kinhaven",
        [&](HWND d) {
        version = text(d, IDC_ABT_VERSION);
        help = win::gApp->dwHelpContext;
        click(d, IDOK);
        },
        [&] { win::cmdAbout(main); });
    EXPECT_EQ(version, "v1.4");
    EXPECT_EQ(help, DWORD(IDH_ABOUT));
}

// Every dialog the program opens, its own and the system's file, font and
// print dialogs, gives F1 a help topic while it is up, and takes it away
// when it closes.
TEST_F(EditingDialogs, EveryDialogGivesF1ItsHelpTopic) {
    add(1, {"Smith", "John", 'M'});
    add(2, {"Abel", "Ann", 'F'});
    add(3, {"Gone", "Gus"});
    // Marks the third person as deleted and lowers the count to match, so that the restore command
    // has someone to offer and opens its dialog.
    e(3).wFlags |= PF_DELETED;
    --c().iPersons;
    // Each row gives the command to send, the title by which the dialog is found, and the help
    // context expected while it is up. Two commands may share a topic, as configuration and page
    // setup do.
    const struct {
        int command;
        const char* title;
        DWORD context;
    } dialogs[] = {
        {IDM_EDITFAMILY, "Edit Family", IDH_FAMILY},
        {IDM_EDITPERSON, "Edit Person", IDH_PERSON},
        {IDM_DELETEPERSON, "Delete Person", IDH_DELETE},
        {IDM_RESTOREPERSON, "Restore Deleted Person", IDH_RESTORE},
        {IDM_FIND, "Find Person", IDH_FIND},
        {IDM_PEDIGREE, "Show Pedigree of", IDH_PEDIGREE},
        {IDM_DESCENDANTS, "Show Descendants of", IDH_DESCENDANTS},
        {IDM_LINKMARRIAGE, "Link Husband and Wife", IDH_MARRIAGE},
        {IDM_LINKPARENTS, "Link Parents and Child", IDH_PARENT},
        {IDM_UNLINK, "Remove Link", IDH_UNLINK},
        {IDM_CONFIG, "Configuration", IDH_CONFIG},
        {IDM_PAGESETUP, "Page Setup", IDH_CONFIG},
        {IDM_PRINTRANGE, "Print Range of Persons", IDH_PRINT_RANGE},
        {IDM_ABOUT, "About Kinhaven", IDH_ABOUT},
        {IDM_OPEN, "Open File", IDH_OPEN},
        {IDM_SAVEAS, "Save File As", IDH_SAVE_AS},
        {IDM_MERGE, "Merge File", IDH_MERGE},
        {IDM_FONTNAME, "Font", IDH_FONT},
        {IDM_PRINTCHART, "Print", IDH_PRINT},
    };
    // The file dialogs move the current folder, where the test finds the
    // resource library.
    char home[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, home);
    for (const auto& d : dialogs) {
        // Every round starts from the same state, whatever the dialog before it changed.
        c().iCurrent = 1;
        win::gApp->modified = false;
        DWORD seen = 0;
        bool active = false;
        drive(
            d.title,
            [&](HWND dlg) {
            // Both values are read while the dialog is up. The body presses nothing, so drive()
            // cancels the dialog afterwards.
            seen = win::gApp->dwHelpContext;
            active = win::gApp->hDlgActive != nullptr;
            (void)dlg;
            },
            [&] { SendMessageA(main, WM_COMMAND, WPARAM(d.command), 0); });
        // The commands go through the main window as a menu choice would. The context has to match
        // while the dialog is open and be 0 again once it has closed.
        EXPECT_EQ(seen, d.context) << d.title;
        EXPECT_TRUE(active) << d.title;
        EXPECT_EQ(win::gApp->dwHelpContext, 0u) << "after " << d.title;
        EXPECT_EQ(win::gApp->hDlgActive, nullptr) << "after " << d.title;
        SetCurrentDirectoryA(home);
    }
}

// A dialog opened over another hands F1 back to the one below when it closes.
TEST_F(EditingDialogs, ClosingANestedDialogGivesF1BackToTheOneBelow) {
    add(1, {"Smith", "John", 'M'});
    c().iCurrent = 1;
    char home[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, home);
    DWORD inPicture = 0, afterPicture = 0;
    drive(
        "Edit Person",
        [&](HWND d) {
        // A second helper answers the file dialog while this body is still busy with the person
        // dialog below it. It notes the help context before it cancels.
        Helper chooser([&] {
            HWND open = waitForTopLevel("#32770", "Open");
            if (!open) return;
            inPicture = win::gApp->dwHelpContext;
            pressButton(open, IDCANCEL);
        });
        // Posted and not sent, so the body does not wait inside the click while the modal file
        // dialog is open.
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_IND_PICTURE, BN_CLICKED), LPARAM(GetDlgItem(d, IDC_IND_PICTURE)));
        chooser.join();
        // The context is read only after the upper dialog has gone, since until then it may still
        // hold the upper dialog's topic.
        waitFor([&] { return findTopLevel("#32770", "Open") == nullptr; }, 5000);
        afterPicture = win::gApp->dwHelpContext;
        },
        [&] { SendMessageA(main, WM_COMMAND, WPARAM(IDM_EDITPERSON), 0); });
    EXPECT_EQ(inPicture, DWORD(IDH_PICTURE_FILE));
    EXPECT_EQ(afterPicture, DWORD(IDH_PERSON));
    EXPECT_EQ(win::gApp->dwHelpContext, 0u);
    SetCurrentDirectoryA(home);
}

}  // namespace

namespace {

// An 8-bit picture with its own colour table: a small portrait.
void writePortrait(const std::string& path) {
    // Rows in a bitmap file are padded to a multiple of 4 bytes. A width of 80 is already one, so
    // the stride equals the width.
    const int w = 80, h = 100, stride = 80;
    std::vector<uint8_t> px(size_t(stride * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // yy counts from the top of the picture: the first row stored, y 0, is yy 99 at the
            // bottom. The shapes below can then be described the right way up, and a later shape
            // paints over an earlier one.
            int yy = h - 1 - y;  // rows are stored bottom-up
            int dx = x - 40, dyHead = yy - 38, dyBody = yy - 100;
            uint8_t c = uint8_t(yy * 60 / h);                                                  // background shade 0..59
            // An ellipse around the middle of the lower edge, with half axes 22 and 45, worked out
            // in hundredths to stay in whole numbers. At the bottom edge dx 21 gives 91 and is
            // inside, while dx 22 gives 100 and is outside.
            if (dx * dx * 100 / (22 * 22) + dyBody * dyBody * 100 / (45 * 45) < 100) c = 100;  // coat
            if (dx * dx + dyHead * dyHead < 17 * 17) c = 150;                                  // face
            if (dx * dx + (yy - 28) * (yy - 28) < 18 * 18 && yy < 30) c = 200;                 // hair
            px[size_t(y * stride + x)] = c;
        }
    std::vector<uint8_t> f;
    // Bitmap files store numbers with the low byte first. 0x4D42 is thus written as 42 4D, the
    // letters BM with which such a file begins.
    auto u16 = [&](uint32_t v) {
        f.push_back(uint8_t(v));
        f.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // The pixels start after the file header of 14 bytes, the info header of 40 and a colour table
    // of 256 entries of 4 bytes, so at 1078. With 8000 bytes of pixels the file is 9078 bytes
    // long.
    uint32_t offset = 14 + 40 + 256 * 4;
    u16(0x4D42);
    u32(offset + uint32_t(px.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(w);
    // A positive height says that the rows are stored from the bottom up, which the pixel loop
    // above relies on.
    u32(h);
    u16(1);
    u16(8);
    u32(0);
    u32(uint32_t(px.size()));
    u32(2835);
    u32(2835);
    u32(256);
    u32(0);
    // The table gives colours to the values the pixel loop uses: bluish shades for the background
    // from 0 to 59, and one colour each for 100, 150 and 200. The other entries are greys, so that
    // the table has its full 256.
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        if (i < 60) {
            r = uint8_t(120 + i);
            g = uint8_t(150 + i);
            b = uint8_t(190 + i);
        } else if (i == 100) {
            r = 60;
            g = 60;
            b = 110;
        } else if (i == 150) {
            r = 235;
            g = 195;
            b = 160;
        } else if (i == 200) {
            r = 110;
            g = 70;
            b = 40;
        } else {
            r = g = b = uint8_t(i);
        }
        // An entry of the colour table is stored as blue, green, red and a zero byte.
        f.push_back(b);
        f.push_back(g);
        f.push_back(r);
        f.push_back(0);
    }
    f.insert(f.end(), px.begin(), px.end());
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(file, f.data(), DWORD(f.size()), &n, nullptr);
    CloseHandle(file);
}

// Not a check: holds a filled-in dialog on the screen until the file
// "kh_shot_done" appears in the temporary folder (or a minute passes), for
// screenshots. KH_SHOT names the dialog: person, marriage, parent, unlink,
// config, list, about.
TEST_F(EditingDialogs, DISABLED_HoldDialogForScreenshot) {
    // The prefix DISABLED_ keeps this out of a normal run; it has to be asked for with the test
    // framework's switch for disabled tests. A name that matches none of the dialogs below opens
    // the About box.
    char which[32] = "person";
    GetEnvironmentVariableA("KH_SHOT", which, sizeof which);
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    std::string done = std::string(tmp) + "kh_shot_done";
    // A marker left from an earlier run would end the wait at once.
    DeleteFileA(done.c_str());
    // The records name the picture without a folder, so the current folder is set to the one the
    // picture is written to.
    SetCurrentDirectoryA(tmp);
    writePortrait(std::string(tmp) + "ANN.BMP");
    win::gApp->settings.bUser1On = true;
    // Labels and names as long as their fields allow.
    win::gApp->settings.szUser1Label = "Served in the militia of";
    win::gApp->settings.bUser2On = true;
    win::gApp->settings.szUser2Label = "Parish of settlement now";
    add(7, {"Montgomery-Fitzwilliams", "Hubert Blaine Charles", 'M', makeDate(1801, 1, 1), makeDate(1870, 1, 1)});
    add(8, {"Abernethy-Cunningham", "Wilhelmina Georgiana", 'F', makeDate(1805, 1, 1), makeDate(1869, 1, 1)});
    add(1, {"Montgomery-Fitzwilliamson", "Bartholomew Augustine Jon", 'M', makeDate(1838, 4, 2), makeDate(1901, 1, 9),
            true, 8, 7, 0, 1});
    {
        // add() covers only some of the fields, so the rest are filled in by reading the record
        // back, changing it and writing it again.
        auto b = record(1);
        PersonRecord r(*b);
        r.setOccupation("Master of the Cordwainers");
        r.setUser1("Y");
        r.setUser2("Holy Trinity, Boar Lane");
        r.setPicture("ANN.BMP");
        r.setNotes("Apprenticed in 1852; master of his company from 1880.");
        // The length depends on the notes, so it is worked out after they are set and before the
        // record is written.
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(c(), *b, 1), 1);
        ASSERT_EQ(settabid(c(), *b, 1, true), 1);
    }
    add(3, {"Abel", "Mary", 'F', makeDate(1821, 1, 1), makeDate(1880, 1, 1)});
    add(4, {"Abel", "Thomas", 'M', makeDate(1819, 1, 1), makeDate(1877, 1, 1)});
    {
        // This record is built from a new buffer and not with add(), so the id has to be set here
        // and the number of persons raised by hand at the end.
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(2);
        r.setSurname("Abel");
        r.setForename("Ann");
        r.setMiddle("Elizabeth");
        r.setCSex('F');
        r.setOccupation("Dressmaker");
        r.setDate(Event::Birth, makeDate(1842, 3, 14));
        r.setPlace(Event::Birth, "Leeds, Yorkshire");
        r.setSource(Event::Birth, "Parish register");
        r.setDate(Event::Marriage, makeDate(1864, 6, 5));
        r.setPlace(Event::Marriage, "St Mary, Hunslet");
        r.setSource(Event::Marriage, "Certificate");
        r.setDate(Event::Divorce, makeDate(1879, 10, 2));
        r.setPlace(Event::Divorce, "High Court, London");
        r.setSource(Event::Divorce, "Decree absolute");
        r.setDate(Event::Burial, makeDate(1911, 11, 20));
        r.setPlace(Event::Burial, "Beckett Street");
        r.setWAge(69);
        r.setPicture("ANN.BMP");
        r.setUser1("B");
        r.setUser2("Hunslet");
        r.setNotes("Ran a dressmaking shop in Briggate from 1870.\r\nNine children, seven of whom survived her.");
        r.setWFlags(PF_BURIED | PF_PLACED);
        r.setIMother(3);
        r.setIFather(4);
        r.setIHusband(1);
        r.setIWifeSlot(1);
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(c(), *b, 2), 1);
        ASSERT_EQ(settabid(c(), *b, 2, true), 1);
        ++c().iPersons;
    }
    add(5, {"Montgomery-Fitzwilliams", "William", 'M', makeDate(1866, 2, 2), 0, true, 2, 1});
    add(6, {"Smith", "Jane", 'F', makeDate(1868, 8, 8)});
    // The person dialog shows the married man, the marriage dialog his long name.
    c().iCurrent = std::string(which) == "person" || std::string(which) == "marriage" ? 1 : 2;
    std::string w = which;
    const char* title = w == "person"     ? "Edit Person"
                        : w == "marriage" ? "Link Husband and Wife"
                        : w == "parent"   ? "Link Parents and Child"
                        : w == "unlink"   ? "Remove Link"
                        : w == "config"   ? "Configuration"
                        : w == "list"     ? "Delete Person"
                                          : "About Kinhaven";
    drive(
        title,
        [&](HWND d) {
        // Brings each dialog into the state worth showing; the dialogs not named here are shown as
        // they open.
        if (w == "person") click(d, IDC_IND_DIVORCE);
        if (w == "marriage") choose(d, IDC_MAR_WOMEN, 6);
        if (w == "parent") choose(d, IDC_PAR_CHILD, 6);
        if (w == "unlink") {
            choose(d, IDC_UNL_FIRST, 2);
            choose(d, IDC_UNL_SECOND, 5);
        }
        InvalidateRect(d, nullptr, TRUE);
        // Looks for the marker file every 100 ms and gives up after 600 rounds, which is the
        // minute promised above.
        for (int i = 0; i < 600 && GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
        pressButton(d, IDCANCEL);
        },
        [&] {
        if (w == "person")
            win::cmdEditPerson(main);
        else if (w == "marriage")
            win::cmdLinkMarriage(main);
        else if (w == "parent")
            win::cmdLinkParents(main);
        else if (w == "unlink")
            win::cmdUnlink(main);
        else if (w == "config")
            win::cmdConfigure(main);
        else if (w == "list")
            win::cmdDeletePerson(main);
        else
            win::cmdAbout(main);
    });
    // Removes the marker so that it does not stay behind in the temporary folder.
    DeleteFileA(done.c_str());
}

}  // namespace
