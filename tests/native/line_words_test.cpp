// The words the port checker prints for a driver's parity and stop-bit
// codes: one for each code the platform defines, and none for a code
// beyond them at either end, which a faulty driver's record may hold.
#include "port/line_words.h"

#include <gtest/gtest.h>

#include <stddef.h>

#include <string>

namespace {

std::string Or(const char *text, const char *none) { return text != NULL ? text : none; }

TEST(LineWords, NameEachDefinedCodeAndNothingBeyond) {
    const struct {
        int32_t code;
        const char *parity;
        const char *stopCount;
        const char *stopWords;
    } kCases[] = {
        {-1, "-", "-", "-"},
        {0, "none", "1", "1 stop bit"},
        {1, "odd", "1.5", "1.5 stop bits"},
        {2, "even", "2", "2 stop bits"},
        {3, "mark", "-", "-"},
        {4, "space", "-", "-"},
        {5, "-", "-", "-"},
        {255, "-", "-", "-"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.parity, Or(ParityWord(c.code), "-"));
        EXPECT_EQ(c.stopCount, Or(StopBitsCount(c.code), "-"));
        EXPECT_EQ(c.stopWords, Or(StopBitsWords(c.code), "-"));
    }
}

} // namespace
