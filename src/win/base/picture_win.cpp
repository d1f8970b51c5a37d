/*
 * Finds, loads, draws and attaches the bitmaps of persons and families. A record keeps only a bare
 * file name, so each load searches the folders of pictureFolders in order, and choosePictureName
 * copies a chosen file beside the family file so that this search finds it. Drawing goes from the
 * loaded block through a palette made from its colour table to a rectangle fitted into the
 * dialog's frame. The search needs gApp to be set.
 */
#include "win/base/picture_win.h"

#include <commdlg.h>

#include <vector>

#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/base/app_state.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"
#include "core/util/text.h"

namespace kh::win {

namespace {
// The colon counts as a separator too, so "c:anna.bmp" gives "anna.bmp" just as "c:\pics\anna.bmp"
// does.
std::string bareName(const std::string& name) {
    size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

namespace {

// A path without a slash gives "", which callers take as no folder known.
std::string folderOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string fullFolder(const std::string& folder) {
    char buf[MAX_PATH];
    DWORD n = GetFullPathNameA(folder.c_str(), sizeof buf, buf, nullptr);
    // On success n is the length without the closing zero; if the buffer is too small it is the
    // size needed. In that case, and on failure, the folder is used as it was given. Trailing
    // slashes are then dropped, but not from three characters down, so that "C:\" stays a root.
    std::string full = n > 0 && n < sizeof buf ? std::string(buf, n) : folder;
    while (full.size() > 3 && (full.back() == '\\' || full.back() == '/')) full.pop_back();
    return full;
}

// Compares the full paths without regard to case, so a relative and an absolute spelling of one
// folder match.
bool sameFolder(const std::string& a, const std::string& b) {
    return lstrcmpiA(fullFolder(a).c_str(), fullFolder(b).c_str()) == 0;
}

// The folder must not be empty, since its last character is read.
std::string inFolder(const std::string& folder, const std::string& file) {
    return folder + (folder.back() == '\\' || folder.back() == '/' ? "" : "\\") + file;
}

std::vector<uint8_t> contents(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (auto f = fileSystem().openRead(path)) {
        const int64_t n = f->size();
        if (n >= 0) {
            bytes.resize(size_t(n));
            // A file that cannot be read in full counts as empty, not as a partial text.
            if (!f->readExact(bytes.data(), bytes.size())) bytes.clear();
        }
    }
    return bytes;
}

}  // namespace

// The order is the search order: the family file's folder, the program's, then the current one. A
// folder reached twice is listed once, which also keeps the message of pictureNotFoundText free of
// repeats.
std::vector<std::string> pictureFolders() {
    std::vector<std::string> dirs;
    auto add = [&](const std::string& d) {
        if (d.empty()) return;
        for (const std::string& seen : dirs)
            if (sameFolder(seen, d)) return;
        dirs.push_back(fullFolder(d));
    };
    add(folderOf(gApp->fileName));
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    if (n > 0 && n < sizeof buf) add(folderOf(std::string(buf, n)));
    n = GetCurrentDirectoryA(sizeof buf, buf);
    if (n > 0 && n < sizeof buf) add(std::string(buf, n));
    return dirs;
}

std::string findPictureFile(const std::string& name) {
    std::string file = bareName(name);
    // These would name a folder rather than a file; a name ending in a slash comes out empty here.
    if (file.empty() || file == "." || file == "..") return {};
    for (const std::string& d : pictureFolders()) {
        std::string full = inFolder(d, file);
        if (fileSystem().exists(full)) return full;
    }
    return {};
}

std::string pictureNotFoundText(const std::string& name) {
    const std::vector<std::string> dirs = pictureFolders();
    std::string where;
    for (size_t i = 0; i < dirs.size(); ++i) {
        // Three folders read "A, B or C", two read "A or B".
        if (i > 0) where += i + 1 == dirs.size() ? " or " : ", ";
        where += dirs[i];
    }
    return fillIn(strings().get(IDS_PICTURENOTFOUND), {name, where});
}

// Null when the file is not found, cannot be opened or is refused by readPicture; the caller is
// not told which.
std::unique_ptr<PictureBlock> LoadPicture(const std::string& name) {
    std::string path = findPictureFile(name);
    if (path.empty()) return nullptr;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::unique_ptr<PictureBlock> block;
    if (auto f = fileSystem().openRead(path)) {
        if (auto p = readPicture(*f)) block = std::make_unique<PictureBlock>(std::move(*p));
    }
    // Goes back to the program's arrow when there is one, otherwise to the cursor shown before.
    SetCursor(gApp && gApp->hCurArrow ? gApp->hCurArrow : old);
    return block;
}

int PictureWidth(const PictureBlock& p) { return p.width(); }
int PictureHeight(const PictureBlock& p) { return p.height(); }

HPALETTE PicturePalette(const PictureBlock& p) {
    uint32_t n = p.colourCount();
    if (n == 0) return nullptr;
    // LOGPALETTE already contains one entry, so this is one entry more than needed.
    std::vector<uint8_t> mem(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* c = p.colour(i);
        // A bitmap's colour table stores blue, green, red, while a palette entry wants red first.
        lp->palPalEntry[i] = PALETTEENTRY{c[2], c[1], c[0], 0};
    }
    return CreatePalette(lp);
}

// The caller owns the palette put in pal and has to delete it. A null pal is accepted only when
// there are no colours to make one from.
bool PictureShowable(const PictureBlock& p, HPALETTE& pal) {
    pal = PicturePalette(p);
    return pal || p.colourCount() == 0;
}

int DrawPicture(HDC dc, const RECT& dest, const PictureBlock& p, const RECT& src, HPALETTE palette) {
    if (p.bytes.size() < kBitmapInfoHeaderSize) return 0;
    HPALETTE oldPal = nullptr;
    if (palette) {
        oldPal = SelectPalette(dc, palette, TRUE);
        RealizePalette(dc);
    }
    // Shrinking drops pixel rows and columns instead of combining their colours, which would
    // distort a colour picture.
    SetStretchBltMode(dc, COLORONCOLOR);
    auto* info = reinterpret_cast<const BITMAPINFO*>(p.bytes.data());
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int sw = src.right - src.left, sh = src.bottom - src.top;
    int result;
    // At equal size the pixels are copied without scaling. Both calls count the source rows from
    // the bottom, as the bitmap stores them: in a picture 100 high, the part from 10 to 30 starts
    // at 100 - 30 = 70.
    if (dw == sw && dh == sh) {
        result = SetDIBitsToDevice(dc, dest.left, dest.top, DWORD(sw), DWORD(sh), src.left, p.height() - src.bottom, 0,
                                   UINT(p.height()), p.pixels(), info, DIB_RGB_COLORS);
    } else {
        result = StretchDIBits(dc, dest.left, dest.top, dw, dh, src.left, p.height() - src.bottom, sw, sh, p.pixels(),
                               info, DIB_RGB_COLORS, SRCCOPY);
    }
    // The palette must be out of the context before its owner can delete it.
    if (palette) SelectPalette(dc, oldPal, TRUE);
    return result;
}

std::string choosePictureName(HWND hDlg) {
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hDlg;
    ofn.lpstrFilter = "Bitmap Files(*.bmp)\0*.bmp\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrInitialDir = "c:";
    ofn.lpstrDefExt = "bmp";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    // The help scope lasts for the whole if statement, so F1 still opens the picture topic while
    // the error message below is up. A code of 0 means the user cancelled, which is not reported.
    if (HelpTopicScope help(hDlg, IDH_PICTURE_FILE); !GetOpenFileNameA(&ofn)) {
        if (DWORD code = CommDlgExtendedError()) {
            std::string text = strings().get(IDS_COMMDLGERROR) + std::to_string(code);
            MessageBoxA(hDlg, text.c_str(), kAppCaption, MB_OK);
        }
        return {};
    }
    // nFileOffset is where the file name starts: 8 in "C:\pics\anna.bmp". The folder taken further
    // down is the part before it, with its closing slash.
    std::string name = path + ofn.nFileOffset;
    if (name.size() > 13) {
        // The record's field holds 13 characters; a cut name would name another file.
        MessageBoxA(hDlg, strings().get(IDS_PICTURENAMELONG).c_str(), kAppCaption, MB_OK | MB_ICONEXCLAMATION);
        return {};
    }
    // Only the bare name is stored, and it is looked for beside the family
    // file first: a picture from elsewhere is copied there. A family without
    // a file finds it in the current folder, which becomes the picture's (as
    // the Windows dialog makes it; Wine's leaves it where it was).
    const std::string folder(path, ofn.nFileOffset);
    const std::string family = folderOf(gApp->fileName);
    if (family.empty() || folder.empty()) {
        if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
        return name;
    }
    if (sameFolder(folder, family)) return name;
    const std::string target = inFolder(fullFolder(family), name);
    const std::string shownFolder = fullFolder(family);
    if (fileSystem().exists(target)) {
        // An identical file is already there, so nothing is copied and no question asked.
        if (contents(target) == contents(path)) return name;
        const std::string ask = fillIn(strings().get(IDS_PICTUREREPLACE), {name, shownFolder});
        // Any answer but Yes leaves the existing file alone and attaches nothing.
        if (MessageBoxA(hDlg, ask.c_str(), kAppCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return {};
    }
    // FALSE lets the copy overwrite; a file already there has been agreed to above. The name is
    // returned only if the copy worked, so that no record names a picture that did not arrive.
    if (!CopyFileA(path, target.c_str(), FALSE)) {
        const std::string text = fillIn(strings().get(IDS_PICTURECOPY), {name, shownFolder});
        MessageBoxA(hDlg, text.c_str(), kAppCaption, MB_OK | MB_ICONEXCLAMATION);
        return {};
    }
    return name;
}

RECT pictureFrameRect(HWND hDlg, int frameId) {
    RECT r;
    GetWindowRect(GetDlgItem(hDlg, frameId), &r);
    // Converts both corners from screen to dialog coordinates, treating the rectangle as two
    // points.
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void redrawPictureFrame(HWND hDlg, int frameId) {
    RECT r = pictureFrameRect(hDlg, frameId);
    // Three pixels on each side are left out, so the frame's own border is not repainted.
    InflateRect(&r, -3, -3);
    InvalidateRect(hDlg, &r, TRUE);
    UpdateWindow(hDlg);
}

void drawPictureInFrame(HDC dc, HWND hDlg, int frameId, const PictureBlock& p, HPALETTE palette) {
    RECT fr = pictureFrameRect(hDlg, frameId);
    Rect fit =
        fitPicture(Rect{int(fr.left), int(fr.top), int(fr.right), int(fr.bottom)}, PictureWidth(p), PictureHeight(p));
    RECT dest{fit.left, fit.top, fit.right, fit.bottom};
    RECT src{0, 0, PictureWidth(p), PictureHeight(p)};
    HPALETTE old = nullptr;
    if (palette) {
        // Selected here as the foreground palette, so its colours are realized with priority.
        // DrawPicture selects it again as a background one and then puts back what it found, which
        // is this same palette; the context's own returns only at the end.
        old = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    DrawPicture(dc, dest, p, src, palette);
    if (old) SelectPalette(dc, old, FALSE);
}

}  // namespace kh::win
