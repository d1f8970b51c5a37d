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
        if (s && std::atoi(s) > 0) limit_ = std::chrono::seconds(std::atoi(s));
        thread_ = std::thread([this] { run(); });
        thread_.detach();
    }
    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard<std::mutex> lock(m_);
        name_ = std::string(info.test_suite_name()) + "." + info.name();
        deadline_ = Clock::now() + limit_;
        ++serial_;
        cv_.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(m_);
        name_.clear();
        ++serial_;
        cv_.notify_all();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return !name_.empty(); });
            const unsigned long serial = serial_;
            if (cv_.wait_until(lock, deadline_, [&] { return serial_ != serial; })) continue;
            const std::string name = name_;
            lock.unlock();
            const long seconds = long(std::chrono::duration_cast<std::chrono::seconds>(limit_).count());
            ADD_FAILURE() << name << " still runs after " << seconds
                          << " s (KH_TEST_TIMEOUT); the boxes on the screen:" << openBoxes();
            std::fflush(stdout);
            // Cancel what is up, again for boxes that follow, for half a minute.
            auto giveUp = Clock::now() + std::chrono::seconds(30);
            lock.lock();
            while (serial_ == serial && Clock::now() < giveUp) {
                lock.unlock();
                cancelBoxes();
                lock.lock();
                cv_.wait_for(lock, std::chrono::seconds(2), [&] { return serial_ != serial; });
            }
            if (serial_ == serial) {
                std::fprintf(stderr, "[  TIMEOUT ] %s did not return after its boxes were cancelled: giving up\n",
                             name.c_str());
                std::fflush(stderr);
                std::fflush(stdout);
                TerminateProcess(GetCurrentProcess(), 1);
            }
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::string name_;
    Clock::time_point deadline_;
    unsigned long serial_ = 0;
    Clock::duration limit_ = std::chrono::seconds(120);
    std::thread thread_;
};

// Registered before main, as gtest_main's RUN_ALL_TESTS runs.
const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    return true;
}();

}  // namespace
