// A print job on the recording canvas: fixed metrics (7 pixels a character,
// 13 a line), a text area of a chosen number of body lines, and a device
// that logs page starts and ends into the canvas's calls.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "core/printing/reports.h"
#include "support/fakes.h"

namespace kh::test::prt {

class PrinterCanvas : public RecordingCanvas {
public:
    bool drawPicture(const Rect& r, const CanvasPicture&) override {
        calls.push_back({"picture", r.left, r.top, std::to_string(r.right) + "," + std::to_string(r.bottom)});
        return true;
    }
};

class FakeDevice : public PrintDevice {
public:
    explicit FakeDevice(RecordingCanvas& cv) : cv(cv) {}
    bool startPage() override {
        ++started;
        cv.calls.push_back({"startpage"});
        return started != failStartAt;
    }
    bool endPage() override {
        ++ended;
        cv.calls.push_back({"endpage"});
        if (ended == abortAtEnd) abort = true;
        return !abort && ended != failEndAt;
    }
    bool aborted() const override { return abort; }
    RecordingCanvas& cv;
    int started = 0, ended = 0;
    int failStartAt = 0, failEndAt = 0, abortAtEnd = 0;
    bool abort = false;
};

class ReportUi : public NullUi {
public:
    MsgResult messageBox(std::string_view text, std::string_view caption, MsgIcon, MsgButtons) override {
        boxes.push_back(std::string(text) + "|" + std::string(caption));
        return MsgResult::Ok;
    }
    std::vector<std::string> boxes;
};

class FakePicture : public CanvasPicture {
public:
    FakePicture(int w, int h) : w(w), h(h) {}
    int width() const override { return w; }
    int height() const override { return h; }
    int w, h;
};

class FakePictures : public PictureLoader {
public:
    std::unique_ptr<CanvasPicture> load(const std::string& name) override {
        auto it = sizes.find(name);
        if (it == sizes.end()) return nullptr;
        return std::make_unique<FakePicture>(it->second.first, it->second.second);
    }
    std::map<std::string, std::pair<int, int>> sizes;
};

// A text drawn on a page: page number counted from 1, line from the top of
// the text area (−1 when not on a line boundary).
struct Drawn {
    int page;
    int x, y;
    std::string text;
};

// Geometry with the text area at (100, 50) .. (100 + width, ...) holding
// `lines` body lines: footer line = bottom − 13, lines = (foot − top)/13 − 1.
inline PageGeometry testGeometry(int lines, int width = 1000) {
    PageGeometry g;
    g.iPrtDpiX = g.iPrtDpiY = 254;
    g.fPrtPxPerMmX = g.fPrtPxPerMmY = 10;
    g.rcPrtText = {100, 50, 100 + width, 50 + 13 * (lines + 2)};
    g.rcPrtFrame = {0, 0, 2000, 3000};
    return g;
}

struct PrintFixture : ::testing::Test {
    static constexpr int kLeft = 100, kTop = 50, kLineHt = 13, kCw = 7;

    FailingFileSystem files;
    RecordingErrors errors;
    Collection c{files, errors};
    PrinterCanvas cv;
    FakeDevice dev{cv};
    PrintSettings settings;
    std::unique_ptr<PrintJob> job;
    ReportUi ui;
    FixedDateSettings dateSettings;
    BuiltinStrings strings;
    FakePictures pictures;
    std::unique_ptr<ReportContext> ctx;

    void SetUp() override { ASSERT_EQ(initkdf(c, true), 1); }

    // Creates the job and the context; call after changing settings.
    void open(int lines, int width = 1000) {
        job = std::make_unique<PrintJob>(cv, dev, testGeometry(lines, width), settings);
        job->szFileName = "C:\\FAMILY\\SMITH.KDF";
        job->begin(JobTime{1995, 1, 5, 9, 5});
        ctx = std::make_unique<ReportContext>(ReportContext{c, *job, ui, dateSettings, strings, &pictures});
        ctx->szUser1Label = "Eyes";
        ctx->szUser2Label = "Church";
        cv.calls.clear();
    }

    int lineY(int line) const { return kTop + line * kLineHt; }
    int footY() const { return job->giPrtFootY; }

    // Writes a person's record and its table entry.
    PersonRecord person(int id, const char* fore, const char* sur, char sex,
                        const std::function<void(PersonRecord&)>& more = {}) {
        buffers[id] = newRecordBuffer();
        PersonRecord r(*buffers[id]);
        r.setIId(int16_t(id));
        r.setForename(fore);
        r.setSurname(sur);
        r.setCSex(sex);
        r.setWFlags(PF_BURIED | PF_PLACED);
        if (more) more(r);
        r.setLengthFromNotes(464);
        EXPECT_EQ(writekdf(c, *buffers[id], id), 1);
        EXPECT_EQ(settabid(c, *buffers[id], id, true), 1);
        ++c.iPersons;
        return r;
    }

    std::vector<Drawn> texts() const {
        std::vector<Drawn> out;
        int page = 0;
        for (const auto& call : cv.calls) {
            if (call.op == "startpage") ++page;
            if (call.op == "text") out.push_back({page, call.x, call.y, call.text});
        }
        return out;
    }
    // Texts of one page, in drawing order, as "line:text" with the body
    // line number (or "foot:" for the footer line).
    std::vector<std::string> pageLines(int page) const {
        std::vector<std::string> out;
        for (const Drawn& d : texts()) {
            if (d.page != page) continue;
            if (d.y == footY())
                out.push_back("foot:" + d.text);
            else
                out.push_back(std::to_string((d.y - kTop) / kLineHt) + ":" + d.text);
        }
        return out;
    }
    // The first drawing of text (on page, when given).
    std::optional<Drawn> find(const std::string& text, int page = 0) const {
        for (const Drawn& d : texts())
            if (d.text == text && (page == 0 || d.page == page)) return d;
        return std::nullopt;
    }
    int count(const std::string& op) const {
        int n = 0;
        for (const auto& call : cv.calls) n += call.op == op;
        return n;
    }
    int width(std::string_view s) const { return int(s.size()) * kCw; }

    std::map<int, std::unique_ptr<RecordBuffer>> buffers;
};

}  // namespace kh::test::prt
