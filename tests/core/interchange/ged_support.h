// A collection with recording ports, and GEDCOM texts written to temporary files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "support/fakes.h"

namespace kh::test {

// Gives the GEDCOM tests a user interface double that records what it is told, and a fixture with
// a fresh collection for each test. SetUp initialises the collection and makes a temporary
// directory that TearDown removes. import() writes its text there as in.ged and runs impged on the
// collection, and record() and notes() then read the result back by record number.
class RecordingUi : public NullUi {
public:
    struct Box {
        std::string text, caption;
        MsgIcon icon;
    };
    void setInfo(int pane, std::string_view text) override {
        // Panes count from 1, so pane 3 lands in panes[2]; a call with another number is counted
        // but its text is not kept.
        if (pane >= 1 && pane <= 3) panes[pane - 1] = std::string(text);
        ++infoCalls;
    }
    MsgResult messageBox(std::string_view text, std::string_view caption, MsgIcon icon, MsgButtons) override {
        boxes.push_back({std::string(text), std::string(caption), icon});
        return MsgResult::Ok;
    }
    std::string panes[3];
    int infoCalls = 0;
    std::vector<Box> boxes;
};

struct GedFixture : ::testing::Test {
    FailingFileSystem files;
    RecordingErrors errors;
    // Members are built in declaration order, so files and errors must stay above the collection
    // that takes them.
    Collection c{files, errors};
    RecordingUi ui;
    FixedDateSettings dates{1, "/"};
    BuiltinStrings strings;
    std::filesystem::path dir;

    void SetUp() override {
        ASSERT_EQ(initkdf(c, true), 1);
        dir = std::filesystem::temp_directory_path() /
              ("khged_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The error_code overload does not throw, so a directory that cannot be removed does not
        // fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps CR LF and high bytes exactly as given; the stream closes on return,
        // before the caller opens the path.
        std::ofstream f(path(name), std::ios::binary);
        f << bytes;
        return path(name);
    }
    static std::string read(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Lines joined with CR LF.
    static std::string ged(std::initializer_list<const char*> lines) {
        std::string s;
        for (const char* l : lines) s += std::string(l) + "\r\n";
        return s;
    }
    int16_t import(const std::string& text) {
        return impged(c, write("in.ged", text), ui, dates, strings, GedcomImportOptions{123456});
    }
    std::unique_ptr<RecordBuffer> record(int id) {
        auto b = newRecordBuffer();
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed read is
        // reported and the buffer still returned.
        EXPECT_EQ(readkdf(c, *b, id), 1);
        return b;
    }
    std::string notes(int id) {
        auto b = record(id);
        return PersonRecord(*b).notes();
    }
    ExportPorts ports() { return ExportPorts{ui, dates, strings}; }
    // Splits at CR LF and drops the pairs: "a\r\n\r\nb\r\n" gives "a", "" and "b", with no empty
    // line after the last pair.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        size_t p = 0;
        while (p < text.size()) {
            size_t e = text.find("\r\n", p);
            if (e == std::string::npos) e = text.size();
            out.push_back(text.substr(p, e - p));
            p = e + 2;
        }
        return out;
    }
};

}  // namespace kh::test
