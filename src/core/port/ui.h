// What core routines tell the user or the main window while they run.
#pragma once
#include <string>
#include <string_view>

namespace kh {

enum class MsgIcon { None, Information, Exclamation, Stop, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

// A toolbar button's state, as its WM_USER+2 message carries it.
enum ButtonState : int { BtnUp = 1, BtnDown = 2, BtnDisabled = 3 };

class Ui {
public:
    virtual ~Ui() = default;
    // Info panes 1..3; an empty text clears the pane.
    virtual void setInfo(int pane, std::string_view text) = 0;
    // The toolbar person list: persons not on the chart.
    virtual void clearPersonList() = 0;
    virtual void addToPersonList(std::string_view line, int personId) = 0;
    virtual void removeFromPersonList(int personId) = 0;
    // Sets a toolbar button to a ButtonState.
    virtual void setButtonState(int commandId, int state) = 0;
    virtual MsgResult messageBox(std::string_view text, std::string_view caption, MsgIcon icon, MsgButtons buttons) = 0;
    // Enables or disables (greys) a menu command of the main window.
    virtual void enableCommand(int /*commandId*/, bool /*enabled*/) {}
    // Raises or lowers the busy flag, with the hourglass or the arrow cursor.
    virtual void setBusy(bool /*busy*/) {}
    // Repaints the main window at once.
    virtual void repaintMain() {}
};

// Does nothing and answers OK; for batch work.
class NullUi : public Ui {
public:
    void setInfo(int, std::string_view) override {}
    void clearPersonList() override {}
    void addToPersonList(std::string_view, int) override {}
    void removeFromPersonList(int) override {}
    void setButtonState(int, int) override {}
    MsgResult messageBox(std::string_view, std::string_view, MsgIcon, MsgButtons) override { return MsgResult::Ok; }
};

}  // namespace kh
