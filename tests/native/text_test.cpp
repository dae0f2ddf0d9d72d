// The library's texts: what a line holds when a piece does not fit, the
// error codes as the log writes them, and the copy and comparison the
// settings' words and the test doubles rely on.
#include "text/bounded_text.h"
#include "text/c_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BoundedTextTest, ErrorCodesInHexadecimalThenSignedDecimal) {
    const struct {
        uint32_t code;
        const char *text;
    } cases[] = {
        {0, "0x0:0"},
        {0xf, "0xf:15"},
        {0x10, "0x10:16"},
        {1117, "0x45d:1117"},
        {0x7fffffff, "0x7fffffff:2147483647"},
        {0x80000000, "0x80000000:-2147483648"},
        {0xffffffff, "0xffffffff:-1"},
    };
    for (const auto &c : cases) {
        char buffer[32];
        BoundedText text = TextIn(buffer, sizeof buffer);
        TextAppendErrorCode(&text, c.code);
        EXPECT_EQ(c.text, std::string(text.data, text.length));
    }
}

// A piece that does not fit is cut, and the line end still fits: a cut
// line is still a line.
TEST(BoundedTextTest, CutPiecesLeaveATerminatedLine) {
    char buffer[8];
    BoundedText text = TextIn(buffer, sizeof buffer);
    TextAppend(&text, "abc");
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>("\x01z"), 2);
    EXPECT_EQ("abc\"\\x0", std::string(buffer));
    TextEndLine(&text);
    EXPECT_EQ("abc\"\\\r\n", std::string(buffer));
    EXPECT_EQ(7u, text.length);
}

TEST(CStringTest, CopyBoundedCutsAndAlwaysTerminates) {
    const struct {
        const char *from;
        size_t size;
        const char *copied;
    } cases[] = {{"COM3", 8, "COM3"}, {"COM3", 5, "COM3"}, {"COM3", 4, "COM"}, {"COM3", 1, ""}, {"", 4, ""}};
    for (const auto &c : cases) {
        char to[8];
        memset(to, 'x', sizeof to);
        CopyBounded(to, c.from, c.size);
        EXPECT_EQ(c.copied, std::string(to)) << c.from << " into " << c.size;
        // Nothing past the room it was given.
        if (c.size < sizeof to) {
            EXPECT_EQ('x', to[c.size]);
        }
    }
}

TEST(CStringTest, EqualsIgnoringCaseOnlyForTheSameLetters) {
    EXPECT_TRUE(EqualsIgnoringCase("Debugger", "dEBUGGER"));
    EXPECT_TRUE(EqualsIgnoringCase("", ""));
    EXPECT_FALSE(EqualsIgnoringCase("debug", "debugger"));
    EXPECT_FALSE(EqualsIgnoringCase("debugger", "debug"));
    EXPECT_FALSE(EqualsIgnoringCase("no", "on"));
    // Only ASCII letters fold: '@' is not '`', nor '[' '{'.
    EXPECT_FALSE(EqualsIgnoringCase("@[", "`{"));
}

} // namespace
