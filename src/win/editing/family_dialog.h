// The family dialog ("FamilyDlg", FAMPROC) and the picture window
// ("BmpDlg", BMPPROC).
#pragma once
#include <windows.h>

#include "core/data/person_record.h"
#include "core/editing/picture.h"

namespace kh::win {

// Edits the family record in rec; 1 on OK (rec updated), 0 on Cancel.
INT_PTR runFamilyDialog(HWND owner, bool bNew, RecordBuffer& rec);
// Shows a picture enlarged; 1 on OK, 0 on Cancel.
INT_PTR runPictureWindow(HWND owner, const PictureBlock& picture);

INT_PTR CALLBACK FAMPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BMPPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace kh::win
