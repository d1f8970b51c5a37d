// A time limit for each test: a test still running after KH_TEST_TIMEOUT
// seconds (120 unless set) fails, with the boxes and dialogs then on the
// screen in its report; those are cancelled so that the test can return and
// the suite go on. A test that still does not return is given up on: the
// process ends with status 1 and the report says which test it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "win/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

// The visible dialogs and message boxes of this process: caption and texts.
std::string openBoxes() {
    struct Found {
        std::string text;
    } found;
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            char cls[32] = {};
            GetClassNameA(h, cls, sizeof cls);
            if (pid == GetCurrentProcessId() && IsWindowVisible(h) && std::string(cls) == "#32770") {
                auto* f = reinterpret_cast<Found*>(lp);
                f->text += "\n  \"" + kh::test::windowText(h) + "\": " + kh::test::staticTexts(h);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.text.empty() ? " none" : found.text;
}

void cancelBoxes() {
    EnumWindows(
        [](HWND h, LPARAM) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            char cls[32] = {};
            GetClassNameA(h, cls, sizeof cls);
            if (pid == GetCurrentProcessId() && IsWindowVisible(h) && std::string(cls) == "#32770") {
                // Cancel where there is one; a box with OK alone takes it too.
                for (int id : {IDCANCEL, IDNO, IDOK}) PostMessageA(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
            }
            return TRUE;
        },
        0);
}

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    Watchdog() {
        const char* s = std::getenv("KH_TEST_TIMEOUT");
        if (s && std::atoi(s) > 0) w_.limit = std::chrono::seconds(std::atoi(s));
        std::thread([&w = w_] { run(w); }).detach();
    }
    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard<std::mutex> lock(w_.m);
        w_.name = std::string(info.test_suite_name()) + "." + info.name();
        w_.deadline = Clock::now() + w_.limit;
        ++w_.serial;
        w_.cv.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(w_.m);
        w_.name.clear();
        ++w_.serial;
        w_.cv.notify_all();
    }

private:
    // What the watching thread waits on. It is never freed: the thread waits
    // on it until the process ends, after the listener itself is destroyed
    // with the test framework at exit (freeing a condition variable that a
    // thread still waits on corrupted the heap then).
    struct Watch {
        std::mutex m;
        std::condition_variable cv;
        std::string name;
        Clock::time_point deadline;
        unsigned long serial = 0;
        Clock::duration limit = std::chrono::seconds(120);
    };

    static void run(Watch& w) {
        std::unique_lock<std::mutex> lock(w.m);
        for (;;) {
            w.cv.wait(lock, [&] { return !w.name.empty(); });
            const unsigned long serial = w.serial;
            if (w.cv.wait_until(lock, w.deadline, [&] { return w.serial != serial; })) continue;
            const std::string name = w.name;
            lock.unlock();
            const long seconds = long(std::chrono::duration_cast<std::chrono::seconds>(w.limit).count());
            ADD_FAILURE() << name << " still runs after " << seconds
                          << " s (KH_TEST_TIMEOUT); the boxes on the screen:" << openBoxes();
            std::fflush(stdout);
            // Cancel what is up, again for boxes that follow, for half a minute.
            auto giveUp = Clock::now() + std::chrono::seconds(30);
            lock.lock();
            while (w.serial == serial && Clock::now() < giveUp) {
                lock.unlock();
                cancelBoxes();
                lock.lock();
                w.cv.wait_for(lock, std::chrono::seconds(2), [&] { return w.serial != serial; });
            }
            if (w.serial == serial) {
                std::fprintf(stderr, "[  TIMEOUT ] %s did not return after its boxes were cancelled: giving up\n",
                             name.c_str());
                std::fflush(stderr);
                std::fflush(stdout);
                TerminateProcess(GetCurrentProcess(), 1);
            }
        }
    }

    Watch& w_ = *new Watch;
};

// Registered before main, as gtest_main's RUN_ALL_TESTS runs.
const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    return true;
}();

}  // namespace
