// The picture routines over Win32: loading a bitmap file found by its bare
// name, its palette, and drawing it.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/editing/picture.h"

namespace kh::win {

// The picture named name (only its file name counts; it is looked for in
// pictureFolders()), or null when it cannot be opened or is not an accepted
// bitmap.
std::unique_ptr<PictureBlock> LoadPicture(const std::string& name);
int PictureWidth(const PictureBlock& p);
int PictureHeight(const PictureBlock& p);
// Null for a picture without a colour table (24 bits) or when it fails.
HPALETTE PicturePalette(const PictureBlock& p);
// The one rule of the person and family dialogs for a picture they can
// show: its palette is made in pal (null for a picture without a colour
// table, such as 24 bits, which is drawn as it is); false when a colour
// table gives no palette.
bool PictureShowable(const PictureBlock& p, HPALETTE& pal);
// Non-zero on success.
int DrawPicture(HDC dc, const RECT& dest, const PictureBlock& p, const RECT& src, HPALETTE palette);

// The folders a picture's bare name is looked for in, in order: the family
// file's, the program's, the current one (each once, as full paths).
std::vector<std::string> pictureFolders();
// Where the bare name is found, or "" when nowhere.
std::string findPictureFile(const std::string& name);
// "The picture NAME was not found in A, B or C. …"
std::string pictureNotFoundText(const std::string& name);

// The file-open dialog of the person and family dialogs' picture box: the
// chosen file's bare name, or "" when nothing is to be attached (cancelled;
// a dialog failure and a name too long for the record's field are reported).
// A picture from outside the family file's folder is copied beside it,
// after asking before a different file of that name is replaced.
std::string choosePictureName(HWND hDlg);

// The picture frame control of a dialog, in the dialog's client coordinates.
RECT pictureFrameRect(HWND hDlg, int frameId);
// Repaints the inside of the frame at once.
void redrawPictureFrame(HWND hDlg, int frameId);
// Draws the picture fitted into the frame, with its palette when it has one.
void drawPictureInFrame(HDC dc, HWND hDlg, int frameId, const PictureBlock& p, HPALETTE palette);

}  // namespace kh::win
