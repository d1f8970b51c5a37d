// A small person table for the chart tests, built entry by entry, with a
// recording Ui and the recording canvas measuring names (7 pixels a
// character, 13 high).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/tree/chart.h"
#include "support/fakes.h"

namespace kh::treetest {
using test::RecordingCanvas;

// Stores what the code under test sends to the user interface. The maps keep the last value for
// each id, while the vectors keep the order of calls. Message boxes are answered with Ok and leave
// no record.
class ChartUi : public Ui {
public:
    void setInfo(int pane, std::string_view text) override {
        panes[pane] = std::string(text);
        infoLog.push_back(std::to_string(pane) + ":" + std::string(text));
    }
    void clearPersonList() override {
        list.clear();
        ++clears;
    }
    void addToPersonList(std::string_view line, int id) override { list.push_back({std::string(line), id}); }
    void removeFromPersonList(int id) override {
        std::erase_if(list, [id](const auto& item) { return item.second == id; });
    }
    void setButtonState(int id, int state) override { buttons[id] = state; }
    MsgResult messageBox(std::string_view, std::string_view, MsgIcon, MsgButtons) override { return MsgResult::Ok; }
    void enableCommand(int id, bool on) override { commands[id] = on; }
    void setBusy(bool busy) override { busyLog.push_back(busy); }
    void repaintMain() override { ++repaints; }

    std::vector<int> listedIds() const {
        std::vector<int> ids;
        for (const auto& item : list) ids.push_back(item.second);
        return ids;
    }

    std::map<int, std::string> panes;
    std::vector<std::string> infoLog;
    std::vector<std::pair<std::string, int>> list;
    // Reading a missing id with [] gives 0, or false for commands, so a call that never came looks
    // like one that switched off.
    std::map<int, int> buttons;
    std::map<int, bool> commands;
    std::vector<bool> busyLog;
    int clears = 0, repaints = 0;
};

// The order of members matters: files and errors are built before the collection that takes them,
// and the canvas, whose address SetUp hands to it, is destroyed after it.
struct ChartTest : ::testing::Test {
    StdFileSystem files;
    RecordingErrors errors;
    RecordingCanvas canvas;
    Collection c{files, errors};
    TreeChart t;
    ChartUi ui;

    static constexpr int kGap = 5 * RecordingCanvas::kCharWidth;     // 35
    static constexpr int kPitch = 5 * RecordingCanvas::kLineHeight;  // 65

    void SetUp() override {
        // A fatal failure here makes the test body be skipped, so tests can rely on a ready table.
        ASSERT_EQ(initkdf(c, true), 1);
        c.treeCanvas = &canvas;
        t.metrics.iHGap = kGap;
        t.metrics.iRowPitch = kPitch;
        t.metrics.iGridStepX = RecordingCanvas::kCharWidth;
        t.metrics.iGridStepY = RecordingCanvas::kLineHeight;
        t.metrics.iNameLineHt = t.metrics.iDateLineHt = t.metrics.iDetailLineHt = RecordingCanvas::kLineHeight;
        t.metrics.iNameCharWidth = RecordingCanvas::kCharWidth;
        t.view.iClientWidth = 800;
        t.view.iClientHeight = 600;
    }

    // A live, unplaced person; its box is its tree name measured.
    PersonTableEntry& person(int id, char sex, std::string_view fore, std::string_view sur) {
        EXPECT_TRUE(growTable(c, id, "test", 1));
        // Skipped ids become deleted entries: person(5) after person(2) leaves 3 and 4 marked
        // PF_DELETED.
        for (int i = c.iMaxId + 1; i < id; ++i) {
            c.entry(i) = PersonTableEntry{};
            c.entry(i).iId = int16_t(i);
            c.entry(i).wFlags = PF_DELETED;
        }
        // Reusing a lower id rewrites its entry and leaves the maximum alone.
        if (id > c.iMaxId) c.iMaxId = int16_t(id);
        PersonTableEntry& e = c.entry(id);
        e = PersonTableEntry{};
        e.iId = int16_t(id);
        e.cSex = sex;
        copy(e.szForename, fore);
        copy(e.szSurname, sur);
        // The names must be in the entry by now, since treeName gets only the id. The result packs
        // width in the low word and height in the high word: "John Smith" gives 70 and 13.
        uint32_t ext = getnamext(c, treeName(c, id));
        e.iBoxWidth = int16_t(ext & 0xFFFF);
        e.iBoxHeight = int16_t(ext >> 16);
        return e;
    }
    // Returns the entry so that a test can add flags in the same statement. Coordinates must fit
    // in 16 bits.
    PersonTableEntry& place(int id, int x, int y) {
        PersonTableEntry& e = c.entry(id);
        e.wFlags |= PF_PLACED;
        e.iPosX = int16_t(x);
        e.iPosY = int16_t(y);
        return e;
    }
    // Records wife w as husband h's next wife.
    void marry(int h, int w) {
        c.entry(w).iHusband = int16_t(h);
        // In a husband iWifeSlot counts his wives, in a wife it is her number: the first marriage
        // gives 1, the second 2.
        c.entry(w).iWifeSlot = ++c.entry(h).iWifeSlot;
    }
    void parents(int child, int mother, int father) {
        c.entry(child).iMother = int16_t(mother);
        c.entry(child).iFather = int16_t(father);
    }
    static void copy(NameField& f, std::string_view s) {
        f.fill(0);
        // Stops one short of the field, so longer text is cut and a closing zero remains.
        for (size_t i = 0; i < s.size() && i + 1 < f.size(); ++i) f[i] = s[i];
    }
    static int width(std::string_view s) { return int(s.size()) * RecordingCanvas::kCharWidth; }
};

}  // namespace kh::treetest
