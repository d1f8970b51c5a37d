// The family dialog: the family record's name, two text lines, picture and notes.
#include <windows.h>
#include <commdlg.h>

#include <memory>
#include <string>

#include "reslib/resource_ids.h"
#include "win/base/boundary.h"
#include "win/base/dialog_util.h"
#include "win/editing/family_dialog.h"
#include "win/base/picture_win.h"
#include "win/base/app_state.h"
#include "win/base/controls.h"
#include "win/base/services.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {

// Edits one family record in a modal dialog. runFamilyDialog keeps a FamilyState on its stack and
// passes its address to FAMPROC, which stores it in the dialog's DWLP_USER slot. WM_INITDIALOG
// fills the controls from the record, the picture box attaches or drops a picture in the state,
// and only OK writes the texts and picture name back to the record. The picture name can be set
// without a loaded block, when a stored file cannot be used. The palette is a raw handle owned by
// the state, so releasePicture has to run before the dialog goes.
struct FamilyState {
    bool bNew = false;
    RecordBuffer* rec = nullptr;
    std::string picture;
    std::unique_ptr<PictureBlock> block;
    HPALETTE palette = nullptr;
};

// Null until WM_INITDIALOG has stored the pointer; Windows sends some messages before that, which
// is why the callers test it.
FamilyState* stateOf(HWND hDlg) { return reinterpret_cast<FamilyState*>(GetWindowLongPtrA(hDlg, DWLP_USER)); }

// Forgets the name as well as the image, so a name to be kept must be set after this call.
void releasePicture(FamilyState& s) {
    if (s.palette) DeleteObject(s.palette);
    s.palette = nullptr;
    s.block.reset();
    s.picture.clear();
}

void say(HWND hDlg, int id) { MessageBoxA(hDlg, strings().get(id).c_str(), kAppCaption, MB_OK); }

// Loads name as the attached picture; says why when it cannot be used
// (not found and where it was looked for, 36 or 37). A stored name
// (bStored) stays attached without a picture; a chosen one is not attached.
bool attach(HWND hDlg, FamilyState& s, const std::string& name, bool bStored = false) {
    // This empties s.picture, so name must not be a reference to it; WM_INITDIALOG passes a local
    // copy. The stored name is put in place afterwards for the same reason.
    releasePicture(s);
    if (bStored) s.picture = name;
    if (findPictureFile(name).empty()) {
        MessageBoxA(hDlg, pictureNotFoundText(name).c_str(), kAppCaption, MB_OK);
        return false;
    }
    auto block = LoadPicture(name);
    if (!block) {
        say(hDlg, IDS_PICTUREREAD);
        return false;
    }
    HPALETTE pal = nullptr;
    if (!PictureShowable(*block, pal)) {
        say(hDlg, IDS_PICTURESHOW);
        return false;
    }
    // Only a picture that passed all checks reaches the state, which then owns both block and
    // palette until releasePicture.
    s.block = std::move(block);
    s.palette = pal;
    s.picture = name;
    return true;
}

void choosePicture(HWND hDlg, FamilyState& s) {
    std::string name = choosePictureName(hDlg);
    // The caller has cleared the box beforehand, so a cancelled or failed choice leaves it clear.
    if (!name.empty() && attach(hDlg, s, name)) CheckDlgButton(hDlg, IDC_FAMPICTURE, BST_CHECKED);
}

}  // namespace

INT_PTR CALLBACK FAMPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            auto* s = reinterpret_cast<FamilyState*>(lParam);
            // Stored first, so that stateOf works for the messages that follow.
            SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
            enterDialog(hDlg, IDH_FAMILY, s->bNew ? IDS_NEWFAMILY : IDS_EDITFAMILY);
            FamilyRecord f(*s->rec);
            // The limits on the name and the two text lines, 25 and 51, are the same lengths that
            // OK reads back with itemText.
            SendDlgItemMessageA(hDlg, IDC_FAMNAME, EM_LIMITTEXT, 25, 0);
            SendDlgItemMessageA(hDlg, IDC_FAMTEXT1, EM_LIMITTEXT, 51, 0);
            SendDlgItemMessageA(hDlg, IDC_FAMTEXT2, EM_LIMITTEXT, 51, 0);
            SendDlgItemMessageA(hDlg, IDC_FAMNOTES, EM_LIMITTEXT, kMaxNotesLength, 0);
            SetDlgItemTextA(hDlg, IDC_FAMNAME, f.family().c_str());
            SetDlgItemTextA(hDlg, IDC_FAMTEXT1, f.text1().c_str());
            SetDlgItemTextA(hDlg, IDC_FAMTEXT2, f.text2().c_str());
            SetDlgItemTextA(hDlg, IDC_FAMNOTES, f.notes().c_str());
            CheckDlgButton(hDlg, IDC_FAMPICTURE, BST_UNCHECKED);
            std::string pic = f.picture();
            if (!pic.empty()) attach(hDlg, *s, pic, true);
            // The check mark follows the name, not the image: a stored picture whose file is
            // missing still shows as attached.
            CheckDlgButton(hDlg, IDC_FAMPICTURE, s->picture.empty() ? BST_UNCHECKED : BST_CHECKED);
            centerdlg(hDlg);
            return TRUE;
        }
        case WM_PAINT: {
            FamilyState* s = stateOf(hDlg);
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hDlg, &ps);
            if (s && s->block) drawPictureInFrame(dc, hDlg, IDC_FAMFRAME, *s->block, s->palette);
            EndPaint(hDlg, &ps);
            return TRUE;
        }
        case WM_PALETTECHANGED:
            // Skipped when this dialog itself changed the palette; repainting then could set off
            // the same message again.
            if (HWND(wParam) != hDlg) InvalidateRect(hDlg, nullptr, TRUE);
            return TRUE;
        case WM_COMMAND: {
            FamilyState* s = stateOf(hDlg);
            if (!s) return FALSE;
            switch (LOWORD(wParam)) {
                case IDC_FAMPICTURE:
                    // The name is tested too, so that one click can also drop a stored name whose
                    // picture did not load.
                    if (s->block || !s->picture.empty()) {
                        releasePicture(*s);
                        CheckDlgButton(hDlg, IDC_FAMPICTURE, BST_UNCHECKED);
                    } else {
                        CheckDlgButton(hDlg, IDC_FAMPICTURE, BST_UNCHECKED);
                        choosePicture(hDlg, *s);
                    }
                    redrawPictureFrame(hDlg, IDC_FAMFRAME);
                    return TRUE;
                case IDOK: {
                    std::string name = itemText(hDlg, IDC_FAMNAME, 25);
                    // An empty name is refused before the record is touched. The field gets a
                    // selected "?" to type over; pressing OK again without typing accepts "?" as
                    // the name.
                    if (name.empty()) {
                        SetDlgItemTextA(hDlg, IDC_FAMNAME, "?");
                        SendDlgItemMessageA(hDlg, IDC_FAMNAME, EM_SETSEL, 0, -1);
                        SetFocus(GetDlgItem(hDlg, IDC_FAMNAME));
                        MessageBeep(0);
                        return TRUE;
                    }
                    ByteWriter w = s->rec->writer();
                    w.text(famrec::szFamily, famrec::kFamilyWidth, name);
                    w.text(famrec::szText1, famrec::kTextWidth, itemText(hDlg, IDC_FAMTEXT1, 51));
                    w.text(famrec::szText2, famrec::kTextWidth, itemText(hDlg, IDC_FAMTEXT2, 51));
                    w.text(famrec::szPicture, rec::kPictureWidth, s->picture);
                    std::string notes = itemText(hDlg, IDC_FAMNOTES, int(kMaxNotesLength));
                    w.text(famrec::szNotes, kMaxNotesLength + 1, notes);
                    // The stored length counts the notes on top of a fixed base: 100 characters
                    // give kFamilyLengthBase + 100. The sum has to fit in 16 signed bits.
                    w.i16(famrec::iLength, int16_t(notes.size() + kFamilyLengthBase));
                    EndDialog(hDlg, 1);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
            }
            return FALSE;
        }
        case WM_DESTROY: {
            // The state is still alive here, because DialogBoxParamA returns to runFamilyDialog
            // only after the window is destroyed.
            if (FamilyState* s = stateOf(hDlg)) releasePicture(*s);
            leaveDialog();
            return FALSE;
        }
    }
    return FALSE;
}

INT_PTR runFamilyDialog(HWND owner, bool bNew, RecordBuffer& rec) {
    FamilyState s;
    s.bNew = bNew;
    s.rec = &rec;
    // The earlier value is put back at the end, so a caller that was already busy stays busy.
    bool wasBusy = gApp->bBusy;
    gApp->bBusy = true;
    setInfo(1, strings().get(IDS_DIALOGHELP));
    INT_PTR r =
        DialogBoxParamA(gApp->hResLib, "FamilyDlg", owner, guardedDialog<FAMPROC>, reinterpret_cast<LPARAM>(&s));
    setInfo(1, "");
    gApp->bBusy = wasBusy;
    // DialogBoxParamA gives -1 when the dialog cannot be created; that counts as Cancel.
    return r == 1 ? 1 : 0;
}

}  // namespace kh::win
