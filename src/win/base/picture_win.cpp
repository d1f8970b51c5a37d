#include "win/base/picture_win.h"

#include <commdlg.h>

#include <vector>

#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/base/app_state.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {
std::string bareName(const std::string& name) {
    size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

std::string findPictureFile(const std::string& name) {
    std::string file = bareName(name);
    if (file.empty() || file == "." || file == "..") return {};
    std::vector<std::string> dirs;
    char buf[MAX_PATH];
    if (GetCurrentDirectoryA(sizeof buf, buf)) dirs.push_back(buf);
    if (GetWindowsDirectoryA(buf, sizeof buf)) dirs.push_back(buf);
    if (GetSystemDirectoryA(buf, sizeof buf)) dirs.push_back(buf);
    if (GetModuleFileNameA(nullptr, buf, sizeof buf)) {
        std::string exe = buf;
        dirs.push_back(exe.substr(0, exe.find_last_of("\\/")));
    }
    DWORD n = GetEnvironmentVariableA("PATH", nullptr, 0);
    if (n > 0) {
        std::string path(n, '\0');
        GetEnvironmentVariableA("PATH", path.data(), n);
        path.resize(strlen(path.c_str()));
        size_t start = 0;
        while (start <= path.size()) {
            size_t semi = path.find(';', start);
            std::string d = path.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
            if (!d.empty()) dirs.push_back(d);
            if (semi == std::string::npos) break;
            start = semi + 1;
        }
    }
    for (const std::string& d : dirs) {
        std::string full = d + (d.back() == '\\' || d.back() == '/' ? "" : "\\") + file;
        if (fileSystem().exists(full)) return full;
    }
    return {};
}

std::unique_ptr<PictureBlock> LoadPicture(const std::string& name) {
    std::string path = findPictureFile(name);
    if (path.empty()) return nullptr;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::unique_ptr<PictureBlock> block;
    if (auto f = fileSystem().openRead(path)) {
        if (auto p = readPicture(*f)) block = std::make_unique<PictureBlock>(std::move(*p));
    }
    SetCursor(gApp && gApp->hCurArrow ? gApp->hCurArrow : old);
    return block;
}

int PictureWidth(const PictureBlock& p) { return p.width(); }
int PictureHeight(const PictureBlock& p) { return p.height(); }

HPALETTE PicturePalette(const PictureBlock& p) {
    uint32_t n = p.colourCount();
    if (n == 0) return nullptr;
    std::vector<uint8_t> mem(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* c = p.colour(i);
        lp->palPalEntry[i] = PALETTEENTRY{c[2], c[1], c[0], 0};
    }
    return CreatePalette(lp);
}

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
    SetStretchBltMode(dc, COLORONCOLOR);
    auto* info = reinterpret_cast<const BITMAPINFO*>(p.bytes.data());
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int sw = src.right - src.left, sh = src.bottom - src.top;
    int result;
    if (dw == sw && dh == sh) {
        result = SetDIBitsToDevice(dc, dest.left, dest.top, DWORD(sw), DWORD(sh), src.left, p.height() - src.bottom,
                                   0, UINT(p.height()), p.pixels(), info, DIB_RGB_COLORS);
    } else {
        result = StretchDIBits(dc, dest.left, dest.top, dw, dh, src.left, p.height() - src.bottom, sw, sh, p.pixels(),
                               info, DIB_RGB_COLORS, SRCCOPY);
    }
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
    if (HelpTopicScope help(hDlg, IDH_PICTURE_FILE); !GetOpenFileNameA(&ofn)) {
        if (DWORD code = CommDlgExtendedError()) {
            std::string text = strings().get(IDS_COMMDLGERROR) + std::to_string(code);
            MessageBoxA(hDlg, text.c_str(), kAppCaption, MB_OK);
        }
        return {};
    }
    std::string name = path + ofn.nFileOffset;
    if (name.size() > 13) {
        // The record's field holds 13 characters; a cut name would name another file.
        MessageBoxA(hDlg, strings().get(IDS_PICTURENAMELONG).c_str(), kAppCaption, MB_OK | MB_ICONEXCLAMATION);
        return {};
    }
    // Only the bare name is searched for: its folder becomes the current one,
    // as the Windows dialog makes it (Wine's leaves it where it was).
    if (ofn.nFileOffset > 0) {
        std::string folder(path, ofn.nFileOffset);
        SetCurrentDirectoryA(folder.c_str());
    }
    return name;
}

RECT pictureFrameRect(HWND hDlg, int frameId) {
    RECT r;
    GetWindowRect(GetDlgItem(hDlg, frameId), &r);
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void redrawPictureFrame(HWND hDlg, int frameId) {
    RECT r = pictureFrameRect(hDlg, frameId);
    InflateRect(&r, -3, -3);
    InvalidateRect(hDlg, &r, TRUE);
    UpdateWindow(hDlg);
}

void drawPictureInFrame(HDC dc, HWND hDlg, int frameId, const PictureBlock& p, HPALETTE palette) {
    RECT fr = pictureFrameRect(hDlg, frameId);
    Rect fit = fitPicture(Rect{int(fr.left), int(fr.top), int(fr.right), int(fr.bottom)}, PictureWidth(p),
                          PictureHeight(p));
    RECT dest{fit.left, fit.top, fit.right, fit.bottom};
    RECT src{0, 0, PictureWidth(p), PictureHeight(p)};
    HPALETTE old = nullptr;
    if (palette) {
        old = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    DrawPicture(dc, dest, p, src, palette);
    if (old) SelectPalette(dc, old, FALSE);
}

}  // namespace kh::win
