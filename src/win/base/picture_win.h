// The picture routines over Win32: loading a bitmap file found by its bare
// name, its palette, and drawing it.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "core/editing/picture.h"

namespace kh::win {

// The picture named name (only its file name counts; the directories of the
// usual search are tried: current, Windows, system, program, PATH), or null
// when it cannot be opened or is not an accepted bitmap.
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

// Where the bare name is found, or "" when nowhere.
std::string findPictureFile(const std::string& name);

// The file-open dialog of the person and family dialogs' picture box: the
// chosen file's bare name, or "" when nothing is to be attached (cancelled;
// a dialog failure and a name too long for the record's field are reported).
std::string choosePictureName(HWND hDlg);

// The picture frame control of a dialog, in the dialog's client coordinates.
RECT pictureFrameRect(HWND hDlg, int frameId);
// Repaints the inside of the frame at once.
void redrawPictureFrame(HWND hDlg, int frameId);
// Draws the picture fitted into the frame, with its palette when it has one.
void drawPictureInFrame(HDC dc, HWND hDlg, int frameId, const PictureBlock& p, HPALETTE palette);

}  // namespace kh::win
