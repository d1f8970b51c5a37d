// The tree chart: the current person, the scroll ranges, the spouse row,
// the layouts, the drawing of boxes and drop lines, and the rules of editing
// the chart with the mouse. Everything works on the person table of a
// Collection; the window itself lives in the front end.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/data/collection.h"
#include "core/port/canvas.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "core/tree/chart_text_cache.h"
#include "reslib/resource_ids.h"

namespace kh {

// Box content settings: the lines under the name. The settings file keeps
// the id of the configuration dialog's radio button.
enum : int {
    kBoxDates = IDC_CFG_BOXDATES,
    kBoxDatesOccupation = IDC_CFG_BOXDATESOCCUPATION,
    kBoxDatesUser2 = IDC_CFG_BOXDATESUSER2,
    kBoxDatesOccupationUser2 = IDC_CFG_BOXDATESOCCUPATIONUSER2,
    kBoxDatesUser2Occupation = IDC_CFG_BOXDATESUSER2OCCUPATION,
};

// Spacing values and line heights of the tree window, made with its fonts.
struct TreeMetrics {
    int iHGap = 0;      // 5 x the average character width of the name font
    int iRowPitch = 0;  // 5 x the character height of the name font
    int iGridStepX = 1, iGridStepY = 1;
    int iNameLineHt = 0, iDateLineHt = 0, iDetailLineHt = 0;
    int iNameCharWidth = 0;  // average character width of the name font
};

// Scroll positions and ranges of the tree window, and its client size.
struct TreeView {
    int iHScrollPos = 0, iHScrollMax = 0;
    int iVScrollPos = 0, iVScrollMax = 0;
    int iClientWidth = 0, iClientHeight = 0;
};

// The settings the chart reads (the display-name form is the collection's
// iMiddleMode and bShowId).
struct TreeSettings {
    int iBoxStyle = kBoxDates;
    bool bUser2On = false;
    int iBendPercent = 50;
    int iGridCols = 1, iGridRows = 1;  // grid width and height settings (gw, gh)
    bool bSnapToGrid = false;
};

struct TreeChart {
    TreeMetrics metrics;
    TreeView view;
    TreeSettings settings;
    // The widths dropline measured, for the next paint.
    mutable ChartTextCache texts;
};

// ---- Current person, scroll ranges, spouse row ----------------------------

// Makes id (0: nobody) the current person and brings info pane 2, the person
// commands and the HID and SEP buttons into line.
void setcurid(Collection& c, Ui& ui, int id);

// Optionally shifts the whole chart to the top-left margin (keeping the view
// on the same boxes), then sets the scroll ranges in t.view from the placed
// boxes. The front end copies t.view to the scroll bars afterwards.
void setscrol(Collection& c, TreeChart& t, bool normalise);

// Lines up a placed husband's wives to his right and widens his box over
// them; does nothing unless h is placed.
void setwives(Collection& c, int h, int iHGap);

// 1 if the rectangles overlap or touch, else 0.
int RectsOverlap(const Rect& a, const Rect& b);

// The grid snapping rule: the nearest multiple of step, halves down (for
// negative values the rule's floor and ceiling apply as they stand).
int snapToGrid(int v, int step);

// The display name in the tree form (forename first, the collection's
// middle-name mode and id setting) and its width in tree font one.
std::string treeName(const Collection& c, int id);
int treeNameWidth(const Collection& c, int id);

// ---- Layouts --------------------------------------------------------------

// The text of a person's line in the toolbar person list.
using PersonListLineFn = std::function<std::string(const Collection&, int id)>;

// Lays out the root's ancestors in generation rows; everybody else goes to
// the toolbar person list. Returns 1, or 0 after a reported failure.
int16_t pedigree(Collection& c, TreeChart& t, Ui& ui, int root, const PersonListLineFn& listLine);

// Puts the root's descendants on the chart, one row per generation; everybody
// else goes to the toolbar person list. Returns 1, or 0 after a failure.
int16_t descend(Collection& c, TreeChart& t, Ui& ui, int root, const PersonListLineFn& listLine);

// ---- After a GEDCOM import ------------------------------------------------

// Every entry's box measured in tree font one, and the wives of every placed
// husband lined up beside him.
void measureImported(Collection& c, const TreeChart& t);
// Without a pedigree: every placed person who is not the wife of a placed
// husband in one column at the left, one row pitch apart from y 10, wives
// beside their husbands; after measureImported, whose boxes it keeps.
void singleColumn(Collection& c, TreeChart& t);
// What the import does when no pedigree is asked for: measure, one column,
// then normalise the chart with setscrol and scroll to the origin.
void arrangeImported(Collection& c, TreeChart& t);

// ---- Drawing --------------------------------------------------------------

struct DroplineFonts {
    FontRole name = FontRole::TreeName;
    FontRole date = FontRole::TreeDate;
    FontRole detail = FontRole::TreeDetail;
};

// The dates line of a person ("b.1850   d.1901"); empty without dates.
std::string datesLine(const PersonTableEntry& e, const DateSettings& ds, const Strings& strings,
                      std::string_view separator = "   ");
// The marriage label of a wife ("m.1870", "div.1880" or empty).
std::string marriageLabel(const PersonTableEntry& e, const DateSettings& ds, const Strings& strings);

// Paints every placed, non-deleted person in id order: names, dates and
// detail lines, the marriage markers, the current person's underline and the
// drop lines to the parents. What lies wholly outside the canvas's paint
// area is left out: drop lines always, persons once t.texts knows their
// widths from an earlier paint.
void dropline(const Collection& c, const TreeChart& t, Canvas& canvas, const DateSettings& ds, const Strings& strings,
              const DroplineFonts& fonts = {});

// ---- Editing with the mouse -----------------------------------------------

// True if p lies in r, left and top edges inclusive, right and bottom not.
bool pointInRect(const Rect& r, Point p);

// The person under a client point: the lowest id whose name box holds it, or 0.
int hitTest(const Collection& c, const TreeView& v, Point p);

// A person has dates when any of birth, baptism, death, burial is set.
bool hasDates(const PersonTableEntry& e);
// Detail lines under the box for the outline of a drag (occupation and user
// field 2 by the box style, whatever the user-field setting).
int detailLineCount(const PersonTableEntry& e, int iBoxStyle);

// The box that moves when p is dragged: her placed husband, or p.
int groupHead(const Collection& c, int p);

// What a press on person p starts: the head, its outline (client
// coordinates, right/bottom = left + width / top + height) and the grab
// offset.
struct DragStart {
    int head = 0;
    int clickedNameWidth = 0;
    Rect outline;
    Point grab;
};
DragStart beginDrag(const Collection& c, const TreeChart& t, int p, Point press);

// Drops the head's box with its top-left at the client point pos: stores the
// chart position, snaps it, lines up the wives and recomputes the ranges
// (normalising when the box went above or left of the origin).
void dropGroup(Collection& c, TreeChart& t, int head, Point pos);

// Moves every box (not a wife of a placed husband) that overlaps or touches
// the client rectangle start by (dx, dy). Returns true if a box moved.
bool moveSelection(Collection& c, TreeChart& t, const Rect& start, int dx, int dy);

// The four latched space buttons.
struct SpaceButtons {
    bool inh = false, deh = false, inv = false, dev = false;
    bool any() const { return inh || deh || inv || dev; }
};
// Inserts or removes space right of / below the client point p. Returns true
// if the data changed.
bool editSpace(Collection& c, TreeChart& t, Point p, SpaceButtons b);

// Puts a person of the toolbar person list on the chart with the box's
// corner at the client point: the record gets the placed flag and the chart
// position, the entry is refreshed from it and the wives are lined up.
// Returns 1, or 0 after a reported failure.
int16_t placeFromList(Collection& c, TreeChart& t, int id, Point client);

// ---- Chart commands -------------------------------------------------------

// Takes person id off the chart (position 0, 0), lines up the wives of her
// placed husband again, lists the person in the toolbar person list and
// leaves no current person.
void takeOffChart(Collection& c, TreeChart& t, Ui& ui, int id, const PersonListLineFn& listLine);

// The scroll positions that put the centre of id's box in the middle of the
// window, held to 0 .. the scroll ranges.
Point findScroll(const Collection& c, const TreeView& v, int id);

// Scales every named entry's position by s, recomputes its box size and
// lines up the wives of every placed husband (after tree font one changed).
void scaleChart(Collection& c, TreeChart& t, double s);

}  // namespace kh
