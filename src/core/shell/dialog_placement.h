// Where a dialog goes: centred over its owner's client area, kept on screen.
#pragma once
#include "core/port/canvas.h"

namespace kh {

// parentClient: the owner's client area in screen coordinates; dialog: the
// dialog's window rectangle; screen: the screen size. Returns the new top-left.
Point centerdlg(const Rect& parentClient, const Rect& dialog, int screenWidth, int screenHeight);

}  // namespace kh
