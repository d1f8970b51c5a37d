// The import's work grows with the file, whatever its shape: the memory it
// asks for, counted here by the allocation function of this test program,
// grows about four times for a file four times as large. A file that points
// to a large NOTE record on every line took time and memory in proportion
// to the square of its size.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "gedcom_shapes.h"
#include "interchange/ged_support.h"

namespace {
std::atomic<size_t> gAllocated{0};
}  // namespace

// Out of line, so that the compiler does not take the free in delete for
// one of memory that new did not have from malloc.
[[gnu::noinline]] void* operator new(size_t n) {
    gAllocated.fetch_add(n, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace kh::test {
namespace {

using ImportWork = GedFixture;

TEST_F(ImportWork, GrowsWithTheFileForEveryShape) {
    for (const shapes::GedcomShape& s : shapes::gedcomShapes()) {
        SCOPED_TRACE(s.name);
        size_t bytes[2] = {0, 0}, sizes[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const std::string text = s.make(size_t(128) << (10 + 2 * k));
            sizes[k] = text.size();
            const std::string p = write("shape.ged", text);
            const size_t before = gAllocated.load();
            EXPECT_EQ(impged(c, p, ui, dates, strings, GedcomImportOptions{1}), 1);
            bytes[k] = gAllocated.load() - before;
        }
        // Four times the file, at most five times the memory asked for.
        EXPECT_LE(double(bytes[1]) / double(sizes[1]), 1.25 * double(bytes[0]) / double(sizes[0]))
            << bytes[0] << " bytes for " << sizes[0] << ", " << bytes[1] << " for " << sizes[1];
    }
}

}  // namespace
}  // namespace kh::test
