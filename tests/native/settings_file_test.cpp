// Sevrinport.ini as the library reads it: the profile reader's rules over
// the file's bytes, and what each [Ports] entry makes an open do. No value
// opens the local port of a number the file maps, and none is used cut.
#include "support/port_test.h"
#include "support/trace_test.h"

#include "diag/setting_notice.h"
#include "files/kept_files.h"

#include "network/socket_link_fake.h"
#include "oracles/log_entries.h"
#include "settings/settings_file.h"
#include "settings/settings_file_fake.h"
#include "settings/settings_parser.h"
#include "thread/last_error.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

// The rules, over a file's text: which line of it a key is read from.
TEST(SettingsRules, WhichLineAKeyIsReadFrom) {
    const std::string longValue(600, 'v');
    const struct {
        const char *what;
        std::string text;
        const char *section, *key;
        SettingState state;
        const char *value;
        uint32_t line, otherLine;
    } cases[] = {
        {"names in any case", "[ports]\ncom3 = a\n", "Ports", "COM3", kSettingPresent, "a", 2, 0},
        {"blanks around everything", "  [ Ports ]  \n\t COM3\t=\t a b \t\r\n", "Ports", "COM3", kSettingPresent, "a b",
         2, 0},
        {"first key wins", "[Ports]\nCOM3=a\nCOM3=b\n", "Ports", "COM3", kSettingPresent, "a", 2, 3},
        {"first section wins", "[Ports]\nCOM3=a\n[Ports]\nCOM3=b\n", "Ports", "COM3", kSettingPresent, "a", 2, 4},
        {"only in a second section", "[Ports]\nCOM4=a\n[Trace]\n[PORTS]\nCOM3=b\n", "Ports", "COM3", kSettingAbsent, "",
         0, 5},
        {"under another section", "[Ports]\n[Trace]\nCOM3=a\n", "Ports", "COM3", kSettingAbsent, "", 0, 0},
        {"before any section", "COM3=a\n[Ports]\n", "Ports", "COM3", kSettingAbsent, "", 0, 0},
        {"a comment", "[Ports]\n ; COM3=a\n", "Ports", "COM3", kSettingAbsent, "", 0, 0},
        {"a ';' in a value is kept", "[Trace]\nOutput=C:\\a;b.txt ; not a comment\n", "Trace", "Output",
         kSettingPresent, "C:\\a;b.txt ; not a comment", 2, 0},
        {"one pair of quotes off", "[Trace]\nOutput=\"\"C:\\My Traces\\t.txt\"\"\n", "Trace", "Output", kSettingPresent,
         "\"C:\\My Traces\\t.txt\"", 2, 0},
        {"single quotes too", "[Trace]\nOutput=' a '\n", "Trace", "Output", kSettingPresent, " a ", 2, 0},
        {"quotes that do not pair stay", "[Trace]\nOutput=\"a'\n", "Trace", "Output", kSettingPresent, "\"a'", 2, 0},
        {"no '=' is an empty value", "[Ports]\nCOM3\n", "Ports", "COM3", kSettingPresent, "", 2, 0},
        {"an empty value", "[Ports]\nCOM3=\n", "Ports", "COM3", kSettingPresent, "", 2, 0},
        {"a section without ']' reads nothing", "[Ports]\n[Trace\nCOM3=a\n", "Ports", "COM3", kSettingAbsent, "", 0, 0},
        {"a UTF-8 mark", "\xef\xbb\xbf[Ports]\nCOM3=a", "Ports", "COM3", kSettingPresent, "a", 2, 0},
        {"511 characters", "[Ports]\nCOM3=" + longValue.substr(0, 511) + "\n", "Ports", "COM3", kSettingPresent,
         nullptr, 2, 0},
        {"512 characters", "[Ports]\nCOM3=" + longValue.substr(0, 512) + "\n", "Ports", "COM3", kSettingTooLong,
         nullptr, 2, 0},
        {"a line past what is kept", "[Ports]\nCOM3=a" + std::string(2000, ' ') + "\n", "Ports", "COM3",
         kSettingTooLong, nullptr, 2, 0},
        {"the line after a long one", "[Ports]\nCOM4=" + std::string(2000, 'x') + "\nCOM3=a\n", "Ports", "COM3",
         kSettingPresent, "a", 3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SettingFound found;
        LookupInText(c.text.data(), c.text.size(), c.section, c.key, &found);
        EXPECT_EQ(kSettingsRead, found.source);
        EXPECT_EQ(c.state, found.state);
        if (c.value != nullptr) {
            EXPECT_EQ(c.value, std::string(found.value, found.length));
        }
        EXPECT_EQ(c.line, found.line);
        EXPECT_EQ(c.otherLine, found.otherLine);
    }
}

// Lines end as the profile reader ends them: CR LF, LF or CR alone, with
// CR LF one end, so a key keeps its line number whatever saved the file.
TEST(SettingsRules, LinesEndAtCrLfAtLfAndAtCrAlone) {
    const struct {
        const char *what;
        const char *text;
        uint32_t line; // of COM3
        const char *value;
    } cases[] = {
        {"CR LF", "[Ports]\r\nCOM4=b\r\nCOM3=a\r\n", 3, "a"},
        {"LF", "[Ports]\nCOM4=b\nCOM3=a\n", 3, "a"},
        {"CR alone", "[Ports]\rCOM4=b\rCOM3=a\r", 3, "a"},
        {"CR alone, no end on the last", "[Ports]\rCOM4=b\rCOM3=a", 3, "a"},
        {"mixed", "[Ports]\rCOM4=b\nCOM3=a\r\n", 3, "a"},
        {"CR then CR LF: a blank line between", "[Ports]\r\r\nCOM3=a", 3, "a"},
        {"LF then CR: two ends", "[Ports]\n\rCOM3=a", 3, "a"},
        {"a blank line of CRs", "[Ports]\r\r\rCOM3= a \r", 4, "a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SettingFound found;
        LookupInText(c.text, strlen(c.text), "Ports", "COM3", &found);
        EXPECT_EQ(kSettingPresent, found.state);
        EXPECT_EQ(c.value, std::string(found.value, found.length));
        EXPECT_EQ(c.line, found.line);
        EXPECT_EQ(1u, found.sectionLine);
    }
}

// A file is UTF-8 by its mark, or when all its bytes are valid UTF-8 with
// one past ASCII; else ANSI (in the tests, Latin-1), and every value is
// handed on as UTF-8. The one ANSI file that changes meaning is one whose
// bytes happen to be valid UTF-8: "Ã¼" saved as ANSI reads as "ü".
TEST(SettingsRules, AFileIsUtf8ByItsMarkOrItsBytesElseAnsi) {
    const std::string longAnsi(300, '\xdc');
    const struct {
        const char *what;
        std::string text;
        bool ansi;
        SettingState state;
        std::string value; // as handed on
    } cases[] = {
        {"ASCII only", "[Trace]\nOutput=a.txt\n", true, kSettingPresent, "a.txt"},
        {"UTF-8",
         "[Trace]\nOutput=\xc3\x9c"
         "bung.txt\n",
         false, kSettingPresent,
         "\xc3\x9c"
         "bung.txt"},
        {"UTF-8 of three and four bytes", "[Trace]\nOutput=\xe2\x82\xac\xf0\x9f\x93\x88\n", false, kSettingPresent,
         "\xe2\x82\xac\xf0\x9f\x93\x88"},
        {"the mark, whatever follows", "\xef\xbb\xbf[Trace]\nOutput=\xdc\n", false, kSettingPresent, "\xdc"},
        {"ANSI",
         "[Trace]\nOutput=\xdc"
         "bung.txt\n",
         true, kSettingPresent,
         "\xc3\x9c"
         "bung.txt"},
        {"ANSI that is valid UTF-8 reads as UTF-8", "[Trace]\nOutput=\xc3\xbc\n", false, kSettingPresent, "\xc3\xbc"},
        {"an overlong form", "[Trace]\nOutput=\xc0\xaf\n", true, kSettingPresent, "\xc3\x80\xc2\xaf"},
        {"a surrogate", "[Trace]\nOutput=\xed\xa0\x80\n", true, kSettingPresent, "\xc3\xad\xc2\xa0\xc2\x80"},
        {"past U+10FFFF", "[Trace]\nOutput=\xf4\x90\x80\x80\n", true, kSettingPresent,
         "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},
        {"cut at the end of the file", "[Trace]\nOutput=\xc3\x9c\n;\xc3", true, kSettingPresent, "\xc3\x83\xc2\x9c"},
        {"one line of ANSI makes the whole file ANSI", "[Trace]\nOutput=\xc3\x9c\n; caf\xe9\n", true, kSettingPresent,
         "\xc3\x83\xc2\x9c"},
        {"ANSI too long once it is UTF-8", "[Trace]\nOutput=" + longAnsi + "\n", true, kSettingTooLong, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SettingFound found;
        LookupInText(c.text.data(), c.text.size(), "Trace", "Output", &found);
        EXPECT_EQ(c.ansi, found.ansi);
        ValueAsUtf8(&found, SettingsTextAsUtf8);
        EXPECT_FALSE(found.ansi);
        EXPECT_EQ(c.state, found.state);
        if (c.state == kSettingPresent) {
            EXPECT_EQ(c.value, std::string(found.value, found.length));
        }
    }
}

// A NUL byte or a UTF-16 mark: no text, so nothing in it is believed.
TEST(SettingsRules, AFileThatIsNoTextIsNotRead) {
    const std::string texts[] = {std::string("[Ports]\nCOM3=a\n\0", 16), "\xff\xfe[\0P\0", "\xfe\xff\0[\0P",
                                 std::string("[Ports]\nC\0OM3=a\n", 16)};
    for (const std::string &text : texts) {
        SettingFound found;
        LookupInText(text.data(), text.size(), "Ports", "COM3", &found);
        EXPECT_EQ(kSettingsUnreadable, found.source);
        EXPECT_EQ(kSettingAbsent, found.state);
    }
}

class MapEntries : public PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        FakeLinkReset();
        FakeSettingsClear();
    }
    void TearDown() override {
        FakeSettingsClear();
        FakeLinkReset();
        PortTest::TearDown();
    }
    static int32_t Open(int32_t number) {
        OpenCommParams p = {number, kSentinel, kSentinel, kSentinel};
        SetThreadLastError(0);
        return OpenComm32(&p);
    }
};

const char kRefused[] = "refused";

// Each entry: the local port, the server it names, or a refused open
// (-1, error 161, no local port, one log entry saying why).
TEST_F(MapEntries, EachEntryOpensWhatItPlainlyAsksOrNothing) {
    const std::string tooLong = "socket://h:1?read_timeout_ms=1" + std::string(490, '0');
    const struct {
        const char *what;
        std::string text;
        const char *opens; // "local", a host the server is reached at, or kRefused
        uint32_t line;
        std::string value;
        const char *problem;
    } cases[] = {
        {"not in the map", "[Ports]\nCOM4=socket://h:1\n", "local", 0, "", nullptr},
        {"no file section", "[Trace]\nCOM3=socket://h:1\n", "local", 0, "", nullptr},
        {"mapped", "[Ports]\nCOM3=socket://first:1\n", "first", 0, "", nullptr},
        {"quoted", "[Ports]\nCOM3=\"socket://quoted:1\"\n", "quoted", 0, "", nullptr},
        {"empty", "[Ports]\nCOM3=\n", kRefused, 2, "", "is empty"},
        {"blank", "[Ports]\nCOM3=   \n", kRefused, 2, "", "is empty"},
        {"no '='", "[Ports]\nCOM3\n", kRefused, 2, "", "is empty"},
        {"too long, though it would parse cut", "[Ports]\nCOM3=" + tooLong + "\n", kRefused, 2, tooLong,
         "is longer than 511 characters"},
        {"a comment after it", "[Ports]\nCOM3=socket://h:1 ; the line 2 box\n", kRefused, 2,
         "socket://h:1 ; the line 2 box", "does not parse: the port is not a number from 1 to 65535"},
        {"a connect time-out of 0", "[Ports]\nCOM3=rfc2217://h:1?connect_timeout_ms=0\n", kRefused, 2,
         "rfc2217://h:1?connect_timeout_ms=0",
         "does not parse: connect_timeout_ms is not a whole number of milliseconds from 1 to 86400000"},
        {"a time-out past a day", "[Ports]\nCOM3=socket://h:1?read_timeout_ms=86400001\n", kRefused, 2,
         "socket://h:1?read_timeout_ms=86400001",
         "does not parse: read_timeout_ms is not a whole number of milliseconds from 0 to 86400000"},
        {"a time-out that would wrap", "[Ports]\nCOM3=socket://h:1?read_timeout_ms=4294967297\n", kRefused, 2,
         "socket://h:1?read_timeout_ms=4294967297",
         "does not parse: read_timeout_ms is not a whole number of milliseconds from 0 to 86400000"},
        {"an option twice", "[Ports]\nCOM3=socket://h:1?read_timeout_ms=5&read_timeout_ms=6\n", kRefused, 2,
         "socket://h:1?read_timeout_ms=5&read_timeout_ms=6", "does not parse: the option read_timeout_ms given twice"},
        {"a port that would wrap", "[Ports]\nCOM3=socket://h:65537\n", kRefused, 2, "socket://h:65537",
         "does not parse: the port is not a number from 1 to 65535"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        FakeLinkReset();
        remove(oracle::kLogFile);
        FakeSettingsText(c.text.c_str());
        const int32_t handle = Open(3);
        const std::string opens = c.opens;
        EXPECT_EQ(opens == "local" ? 1 : 0, FakeDeviceCalls(kFakeOpen));
        EXPECT_EQ(opens != "local" && opens != kRefused ? 1 : 0, g_fakeLink.connects);
        if (g_fakeLink.connects > 0) {
            EXPECT_EQ(opens, g_fakeLink.host);
        }
        if (opens == kRefused) {
            EXPECT_EQ(-1, handle);
            EXPECT_EQ(161u, ThreadLastError());
        }
        EXPECT_EQ(c.problem == nullptr ? ""
                                       : oracle::SettingNotice(kFakeSettingsPath, c.line, "[Ports] COM3", c.value,
                                                               c.problem, oracle::RefusedOpen("COM3")),
                  ReadLogFile());
        CloseCommParams close = {handle};
        if (handle > 0) CloseComm32(&close);
    }
}

// Copies the library ignores are told, once each: a second key beside the
// one used, and a key only a second section holds (refused, as the file
// maps the number but the rule keeps the first section).
TEST_F(MapEntries, IgnoredCopiesAreToldAndNeverOpenTheLocalPort) {
    FakeSettingsText("[Ports]\r\nCOM3=socket://used:1\r\nCOM3=socket://ignored:1\r\n[Ports]\r\nCOM5=socket://h:2\r\n");
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(Open(3), 0);
        EXPECT_EQ(-1, Open(5));
        EXPECT_EQ(161u, ThreadLastError());
    }
    EXPECT_STREQ("used", g_fakeLink.host);
    EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen));
    const std::string file = kFakeSettingsPath;
    EXPECT_EQ("  Settings file " + file +
                  " line 3: [Ports] COM3 is a second copy of line 2, ignored; the first is used\r\n"
                  "  Settings file " +
                  file + " line 5: [Ports] COM5 is under a second [Ports] section, which is ignored; " +
                  oracle::RefusedOpen("COM5") + "\r\n",
              ReadLogFile());
}

// A file saved with CR alone maps its numbers as any other, read in the
// reader's small pieces, and names the lines a technician counts.
TEST_F(MapEntries, AFileWithCarriageReturnsAloneIsReadByLines) {
    FakeSettingsText("[Ports]\rCOM3=socket://mapped:1\r\rCOM5=\r");
    EXPECT_GT(Open(3), 0);
    EXPECT_STREQ("mapped", g_fakeLink.host);
    EXPECT_EQ(-1, Open(5));
    EXPECT_EQ(161u, ThreadLastError());
    EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen));
    EXPECT_EQ(oracle::SettingNotice(kFakeSettingsPath, 4, "[Ports] COM5", "", "is empty", oracle::RefusedOpen("COM5")),
              ReadLogFile());
}

// Told once per process, and again when an edit changes what is wrong.
TEST_F(MapEntries, EachProblemIsToldOnceUntilTheFileChanges) {
    FakeSettingsText("[Ports]\nCOM3=\n");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(-1, Open(3));
    FakeSettingsText("[Ports]\nCOM3=socket://h\n");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(-1, Open(3));
    EXPECT_EQ(oracle::SettingNotice(kFakeSettingsPath, 2, "[Ports] COM3", "", "is empty", oracle::RefusedOpen("COM3")) +
                  oracle::SettingNotice(kFakeSettingsPath, 2, "[Ports] COM3", "socket://h",
                                        "does not parse: no ':' and port after the host", oracle::RefusedOpen("COM3")),
              ReadLogFile());
}

// A file that is there and cannot be read may map any number: every open
// is refused, and the log says why, once for the file.
TEST_F(MapEntries, AFileThatCannotBeReadRefusesEveryOpen) {
    const struct {
        const char *what;
        bool refused;
        const char *why;
    } cases[] = {
        {"refused", true, "error 0x20:32 (message 32)"},
        {"no text", false, "it is no text: a NUL byte or UTF-16; save it as ANSI or UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        remove(oracle::kLogFile);
        if (c.refused) {
            FakeSettingsRefused(32);
        } else {
            FakeSettingsBytes("\xff\xfe[\0P\0", 6);
        }
        EXPECT_EQ(-1, Open(7));
        EXPECT_EQ(161u, ThreadLastError());
        EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen));
        EXPECT_EQ(-1, Open(8));
        EXPECT_EQ(std::string("  Settings file ") + kFakeSettingsPath + " cannot be read (" + c.why +
                      "): no setting in it is used; every OpenComm32 is refused with error 161, every dialog shows, "
                      "and there is no trace\r\n",
                  ReadLogFile());
    }
}

// No port has a number of 0 or below: the map is not asked, even when it
// holds such a key, and the local open fails as it always did.
TEST_F(MapEntries, NumbersOfZeroAndBelowAreNeverLookedUp) {
    FakeSettingsText("[Ports]\nCOM0=socket://zero:1\nCOM-1=socket://minus:1\nCOM=socket://none:1\n");
    for (int32_t number : {0, -1}) {
        SCOPED_TRACE(number);
        Open(number);
        EXPECT_EQ(0, g_fakeLink.connects);
    }
    EXPECT_EQ(2, FakeDeviceCalls(kFakeOpen));
    EXPECT_FALSE(LogFileExists());
}

} // namespace

namespace {

typedef TraceTest TraceSettings;

const char kKeeps[] = "the trace keeps its limit of 67108864 bytes";

// A limit that does not parse, or is out of range, keeps the default, and
// the log says which setting it was, from the file or the environment.
TEST_F(TraceSettings, ALimitThatCannotBeUsedIsTold) {
    FakeSettingsText("[Trace]\nOutput=trace.txt\n\nLimit=17179869184G\n");
    TraceStart();
    ASSERT_TRUE(g_traceOn);
    TraceStop();
    EXPECT_EQ(oracle::SettingNotice(kFakeSettingsPath, 4, "[Trace] Limit", "17179869184G",
                                    "is not a size from 1 byte to 1024G", kKeeps),
              ReadLogFile());

    remove(oracle::kLogFile);
    ForgetSettingNotices();
    FakeEnvironmentSet("SEVRINPORT_TRACE_LIMIT", "16 M");
    TraceStart();
    TraceStop();
    EXPECT_EQ(std::string("  Environment variable SEVRINPORT_TRACE_LIMIT=\"16 M\" is not a size from 1 byte to "
                          "1024G; ") +
                  kKeeps + "\r\n",
              ReadLogFile());
}

// A refused entry is named under its open, with the entry that says why;
// a cut one is not handed on.
TEST_F(TraceSettings, TheTraceNamesARefusedEntryUnderItsOpen) {
    const struct {
        std::string entry, shown;
    } cases[] = {{"socket://h", "    network    \"socket://h\", not connected\r\n"},
                 {"socket://h:1?read_timeout_ms=1" + std::string(500, '0'), "    mapped     \"\", not opened\r\n"},
                 {"lop://", "    mapped     \"lop://\", not opened\r\n"}};
    for (const auto &c : cases) {
        TraceStop();
        remove(tracePath());
        ResetLibraryState();
        FakeSettingsText(("[Ports]\nCOM3=" + c.entry + "\n").c_str());
        StartTrace(tracePath());
        OpenCommParams open = {3, 0, 0, 0};
        EXPECT_EQ(-1, OpenComm32(&open));
        const std::string lines = CallLines();
        EXPECT_NE(std::string::npos, lines.find(c.shown)) << lines;
        EXPECT_NE(std::string::npos, lines.find("    log entry  \"  Settings file ")) << lines;
    }
}

// The variable's path in quotes, as the file's may be.
TEST_F(TraceSettings, TheVariableTakesAQuotedPath) {
    StartTrace("\"quoted trace.txt\"");
    EXPECT_TRUE(g_traceOn);
    TraceStop();
    EXPECT_NE("", FileContent("quoted trace.txt"));
}

} // namespace

namespace {

// The full path of a name in the test's directory.
std::string Here(const std::string &name) {
    char cwd[4096];
    return std::string(getcwd(cwd, sizeof cwd) != NULL ? cwd : ".") + "/" + name;
}

// A trace is told from the files the library keeps by what each file is,
// whatever its name: a link is the file, and a file of the same spelling
// but another case, not there yet, is the one the trace would create.
TEST_F(TraceSettings, ATraceIsToldFromTheKeptFilesByWhatEachFileIs) {
    ASSERT_TRUE(oracle::WriteWholeFile("settings.ini", "[Trace]\n"));
    ASSERT_TRUE(oracle::WriteWholeFile("library.dll", "MZ"));
    ASSERT_TRUE(oracle::WriteWholeFile("other.txt", ""));
    ASSERT_EQ(0, link(Here("library.dll").c_str(), Here("hard-link.txt").c_str()));
    ASSERT_EQ(0, symlink(Here("settings.ini").c_str(), Here("soft-link.txt").c_str()));
    const std::string settings = Here("settings.ini"), library = Here("library.dll"), log = Here("log.txt");
    const KeptFiles kept = {settings.c_str(), library.c_str(), log.c_str()};
    const struct {
        const char *what;
        std::string path, oldPath;
        const char *problem;
    } cases[] = {
        {"the settings file", settings, settings + ".old", "is the settings file itself"},
        {"a link to the settings file", Here("soft-link.txt"), "", "is the settings file itself"},
        {"a hard link to the library", Here("hard-link.txt"), "", "is the library itself"},
        {"the log, not there yet, in another case", Here("LOG.TXT"), "", "is the log"},
        {"rotating onto the library", Here("other.txt"), library, "would replace the library when it rotates"},
        {"a file of its own", Here("other.txt"), Here("other.txt.old"), nullptr},
        {"a file not there yet", Here("new.txt"), Here("new.txt.old"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const char *problem = TraceIntoKeptFile(c.path.c_str(), c.oldPath.c_str(), kept);
        EXPECT_EQ(c.problem != nullptr ? c.problem : "(none)", std::string(problem != nullptr ? problem : "(none)"));
    }
}

// An output that is the library or its log, from the file or the
// variable: the trace stays off, says why as the settings' entries do, and
// the file is neither created nor appended to.
TEST_F(TraceSettings, AnOutputIntoAKeptFileIsRefusedAndNothingIsWritten) {
    const std::string library = Here("Sevrinport.dll");
    snprintf(g_fakeProcess.library, sizeof g_fakeProcess.library, "%s", library.c_str());
    ASSERT_TRUE(oracle::WriteWholeFile("Sevrinport.dll", "MZ"));
    ASSERT_EQ(0, symlink(library.c_str(), Here("link.dll").c_str()));
    const struct {
        const char *what;
        const char *settings; // the file's text, or NULL for the variable
        const char *value;
        const char *problem;
        const char *kept; // the file that must stay as it was
        unsigned line;
    } cases[] = {
        {"the library, by a link", "[Trace]\nOutput=link.dll\n", "link.dll", "is the library itself", "Sevrinport.dll",
         2},
        {"the log, in the variable", nullptr, "Sevrinport.txt", "is the log", nullptr, 0},
        {"the log in another case, quoted", "[Trace]\n\nOutput=\"SEVRINPORT.TXT\"\n", "SEVRINPORT.TXT", "is the log",
         nullptr, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TraceStop();
        ForgetSettingNotices();
        remove(oracle::kLogFile);
        FakeEnvironmentSet("SEVRINPORT_TRACE", c.settings == nullptr ? c.value : nullptr);
        if (c.settings != nullptr) FakeSettingsText(c.settings);
        TraceStart();
        EXPECT_FALSE(g_traceOn);
        const std::string told = c.settings == nullptr
                                     ? std::string("  Environment variable SEVRINPORT_TRACE=\"") + c.value + "\" " +
                                           c.problem + "; the trace is off\r\n"
                                     : oracle::SettingNotice(kFakeSettingsPath, c.line, "[Trace] Output", c.value,
                                                             c.problem, "the trace is off");
        EXPECT_EQ(told, ReadLogFile());
        if (c.kept != nullptr) {
            EXPECT_EQ("MZ", FileContent(c.kept));
        }
        FakeSettingsClear();
    }
}

} // namespace

namespace {

// An ANSI file's names reach the library as UTF-8: the trace file's name,
// and the settings lines under its first line.
TEST_F(TraceSettings, AnAnsiFilesNamesAreUsedAsUtf8) {
    FakeSettingsText("[Trace]\nOutput=tr-\xdc.txt\n[Ports]\nCOM3=replay://\xdc"
                     "bung.txt\n");
    TraceStart();
    ASSERT_TRUE(g_traceOn);
    TraceStop();
    const std::string trace = FileContent("tr-\xc3\x9c.txt");
    EXPECT_NE(std::string::npos, trace.find("    settings   [Ports] COM3=\"replay://\\xc3\\x9c"
                                            "bung.txt\"\r\n"))
        << trace;
    EXPECT_EQ("", FileContent("tr-\xdc.txt"));
}

} // namespace
