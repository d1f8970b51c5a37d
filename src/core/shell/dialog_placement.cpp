#include "core/shell/dialog_placement.h"

namespace kh {

Point centerdlg(const Rect& parentClient, const Rect& dialog, int screenWidth, int screenHeight) {
    int w = dialog.width(), h = dialog.height();
    int cx = parentClient.left + parentClient.width() / 2;
    int cy = parentClient.top + parentClient.height() / 2;
    int x = cx - w / 2, y = cy - h / 2;
    // Pulled back from the right or bottom edge, then onto the left or top
    // edge: a dialog larger than the screen starts at the top-left corner.
    if (x + w > screenWidth) x = screenWidth - w;
    if (y + h > screenHeight) y = screenHeight - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    return {x, y};
}

}  // namespace kh
