// Sevrinport.ini beside a copy of the DLL, read as the library reads it:
// an entry it cannot use refuses the open (GetLastError 161), never the
// machine's own port of that number, which is there; a Show= that is no
// clear yes keeps the dialogs off. Each says why in the log, once.
#include "support/settings_kit.h"

#include "oracles/log_entries.h"
#include "oracles/recording.h"

#include <algorithm>

namespace {

struct SettingsCase {
    const char *what;
    std::string text;  // the file's bytes
    bool opens;        // OpenComm32 of the loopback port gives a handle
    bool dialog;       // a failed read shows its dialog
    bool told;         // the log says why the setting is not used as written
    std::string entry; // that entry after its file, when checked whole
};

} // namespace

class SettingsFileTest : public SettingsKitTest {
protected:
    void Write(const std::string &text) { WriteSettings(text); }
};

TEST_F(SettingsFileTest, EachValueDoesWhatTheFilePlainlyAsksOrSaysWhyNot) {
    const std::string port = "COM" + std::to_string(kLoopbackPort);
    const std::string refused = "OpenComm32 of " + port + " is refused with error 161, never the machine's own " + port;
    const SettingsCase cases[] = {
        {"no [Ports] entry for it", "[Ports]\r\nCOM200=socket://127.0.0.1:1\r\n", true, true, false, ""},
        {"empty", "[Ports]\r\n" + port + "=\r\n", false, true, true,
         " line 2: [Ports] " + port + "=\"\" is empty; " + refused},
        {"too long", "[ports]\r\n" + port + "=socket://127.0.0.1:1?read_timeout_ms=1" + std::string(500, '0') + "\r\n",
         false, true, true, ""},
        {"a comment after it", "[Ports]\r\n" + port + "=socket://127.0.0.1:1 ; the box\r\n", false, true, true, ""},
        {"a connect time-out of 0", "[Ports]\r\n" + port + "=rfc2217://127.0.0.1:1?connect_timeout_ms=0\r\n", false,
         true, true, ""},
        {"only under a second [Ports]", "[Ports]\r\n[Trace]\r\n[PORTS]\r\n" + port + "=socket://127.0.0.1:1\r\n", false,
         true, true, " line 4: [Ports] " + port + " is under a second [Ports] section, which is ignored; " + refused},
        {"no text", std::string("\xff\xfe[\0P\0o\0", 8), false, true, true, ""},
        {"empty, the file saved with CR alone", "[Trace]\r\r[Ports]\r" + port + "=\r", false, true, true,
         " line 4: [Ports] " + port + "=\"\" is empty; " + refused},
        {"Show=n", "[Dialogs]\r\nShow=n\r\n", true, false, true,
         " line 2: [Dialogs] Show=\"n\" is neither yes nor no; the dialogs stay off the screen, each written to this "
         "log instead"},
        {"Show=no ; keep them off", "[Dialogs]\r\nShow=no ; keep them off\r\n", true, false, true, ""},
        {"Show=", "[Dialogs]\r\nShow=\r\n", true, false, true, ""},
        {"Show=Yes", "[dialogs]\r\nshow = Yes\r\n", true, true, false, ""},
        {"Show=\"no\"", "[Dialogs]\r\nShow=\"no\"\r\n", true, false, false, ""},
    };
    for (const SettingsCase &c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        DeleteFileA(kLogFileName);
        dialogs_.Clear();
        ASSERT_TRUE(library_.Load(kit_ + "\\Sevrinport.dll")) << library_.error();
        OpenCommParams open = {kLoopbackPort, 0, 0, 0};
        SetLastError(0);
        const int32_t handle = dll().OpenComm32(&open);
        const DWORD openError = GetLastError();
        if (c.opens) {
            EXPECT_GT(handle, 0);
        } else {
            EXPECT_EQ(-1, handle);
            EXPECT_EQ(161u, openError);
        }
        // A read from a handle not open: its dialog, or the entry instead.
        CommIoParams read = {0x7ff0, 0, 4, 0, 0};
        dll().ReadComm32(&read);
        EXPECT_EQ(c.dialog ? 1u : 0u, dialogs_.seen().size());
        if (handle > 0) {
            CloseCommParams close = {handle};
            dll().CloseComm32(&close);
        }
        library_.Unload();

        const std::string log = LogContent();
        const std::string start = "  Settings file " + kit_ + "\\Sevrinport.ini";
        EXPECT_EQ(c.told, log.compare(0, start.size(), start) == 0) << log;
        if (!c.entry.empty()) {
            EXPECT_EQ(start + c.entry + "\r\n", log.substr(0, log.find('\n') + 1));
        }
        // One entry for the setting, whatever the calls, and the dialog's own.
        EXPECT_EQ((c.told ? 1u : 0u) + (c.dialog ? 0u : 1u),
                  static_cast<size_t>(std::count(log.begin(), log.end(), '\n')))
            << log;
    }
}

// The platform's profile reader is the reference for line ends: whatever it
// reads from a file saved with CR LF, LF or CR alone, the library maps too
// (a library-made handle has its two low bits set, a kernel handle never).
TEST_F(SettingsFileTest, LineEndsReadAsTheProfileReaderReadsThem) {
    const std::string port = "COM" + std::to_string(kLoopbackPort);
    const char *const ends[] = {"\r\n", "\n", "\r"};
    for (const char *end : ends) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        Write(std::string("[Dialogs]") + end + "Show=no" + end + "[Ports]" + end + port + "=loop://" + end);
        char value[64] = "";
        GetPrivateProfileStringA("Ports", port.c_str(), "", value, sizeof value, (kit_ + "\\Sevrinport.ini").c_str());
        EXPECT_STREQ("loop://", value);
        ASSERT_TRUE(library_.Load(kit_ + "\\Sevrinport.dll")) << library_.error();
        OpenCommParams open = {kLoopbackPort, 0, 0, 0};
        const int32_t handle = dll().OpenComm32(&open);
        EXPECT_EQ(3, handle & 3) << handle;
        if (handle > 0) {
            CloseCommParams close = {handle};
            dll().CloseComm32(&close);
        }
        library_.Unload();
    }
}

// [Trace] Output naming the settings file, the DLL or the log, by its name
// or by another (a hard link): the trace stays off and says why in the
// log, and the file is left as it was, neither appended to nor moved.
TEST_F(SettingsFileTest, AnOutputIntoAFileTheLibraryKeepsIsRefused) {
    const std::string settings = "[Trace]\r\nOutput=";
    // The application starts in the library's folder; the folder is left
    // as the fixture made it, whatever the test finds.
    struct InKit {
        std::string kit, back;
        ~InKit() {
            DeleteFileA((kit + "\\settings-link.txt").c_str());
            DeleteFileA((kit + "\\" + kLogFileName).c_str());
            SetCurrentDirectoryA(back.c_str());
        }
    } inKit = {kit_, scratch_.path()};
    ASSERT_TRUE(SetCurrentDirectoryA(kit_.c_str()));
    const struct {
        const char *what;
        std::string output;
        const char *problem;
    } cases[] = {
        {"the settings file", "Sevrinport.ini", "is the settings file itself"},
        {"the settings file by a link", kit_ + "\\settings-link.txt", "is the settings file itself"},
        {"the library", "sevrinport.DLL", "is the library itself"},
        {"the log", "Sevrinport.txt", "is the log"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = settings + c.output + "\r\n";
        Write(text);
        DeleteFileA((kit_ + "\\settings-link.txt").c_str());
        ASSERT_TRUE(CreateHardLinkA((kit_ + "\\settings-link.txt").c_str(), (kit_ + "\\Sevrinport.ini").c_str(), NULL));
        DeleteFileA(kLogFileName);
        ASSERT_TRUE(library_.Load(kit_ + "\\Sevrinport.dll")) << library_.error();
        OpenCommParams open = {kLoopbackPort, 0, 0, 0};
        const int32_t handle = dll().OpenComm32(&open);
        EXPECT_GT(handle, 0);
        CloseCommParams close = {handle};
        dll().CloseComm32(&close);
        library_.Unload();
        std::string now;
        ASSERT_TRUE(ReadWholeFile(kit_ + "\\Sevrinport.ini", &now));
        EXPECT_EQ(text, now);
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((kit_ + "\\Sevrinport.ini.old").c_str()));
        EXPECT_EQ(oracle::SettingNotice(kit_ + "\\Sevrinport.ini", 2, "[Trace] Output", c.output, c.problem,
                                        "the trace is off"),
                  LogContent());
    }
}

// Names outside ASCII, in a file saved as UTF-8 (with its mark or without)
// or as ANSI, or in the environment: the replay reads the recording of that
// name, and the trace goes to the file of that name and rotates to its .old
// name, never to one spelt from the bytes in another code page.
TEST_F(SettingsFileTest, NamesOutsideAsciiReachTheFilesTheyName) {
    wchar_t ansiName[8] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, "\xdc", 1, ansiName, 8), 0);
    const struct {
        const char *what;
        std::string mark, name; // the file's bytes for the name
        std::wstring wide;      // the name it must reach
        bool fromVariable;      // the trace's path in SEVRINPORT_TRACE, not the file
    } cases[] = {
        {"UTF-8", "",
         "\xc3\x9c"
         "bung",
         L"\u00dc"
         L"bung",
         false},
        {"UTF-8 with its mark", "\xef\xbb\xbf",
         "\xc3\x9c"
         "bung",
         L"\u00dc"
         L"bung",
         false},
        {"ANSI", "",
         "\xdc"
         "bung",
         std::wstring(ansiName) + L"bung", false},
        {"the variable", "",
         "\xc3\x9c"
         "bung",
         L"\u00dc"
         L"bung",
         true},
    };
    oracle::Recording scale;
    scale.Open(kRefusedPort, 96).Write("W\r").Read("12.5 kg\r\n").Close(96);
    const std::wstring kit(kit_.begin(), kit_.end());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.wide[0] == 0xfffd || c.wide[0] == L'?') continue; // no such character in this code page
        const std::wstring recording = kit + L"\\" + c.wide + L".txt";
        const std::wstring trace = L"tr-" + c.wide + L".txt";
        ASSERT_TRUE(scale.SaveAs(kit_ + "\\recording.txt"));
        ASSERT_TRUE(MoveFileExW((kit + L"\\recording.txt").c_str(), recording.c_str(), MOVEFILE_REPLACE_EXISTING));
        const std::string output = c.fromVariable ? "" : "Output=tr-" + c.name + ".txt\r\n";
        Write(c.mark + "[Trace]\r\n" + output + "Limit=1K\r\n[Ports]\r\nCOM" + std::to_string(kRefusedPort) +
              "=replay://" + c.name + ".txt\r\n");
        SetEnvironmentVariableW(L"SEVRINPORT_TRACE", c.fromVariable ? trace.c_str() : NULL);
        ASSERT_TRUE(library_.Load(kit_ + "\\Sevrinport.dll")) << library_.error();
        SetEnvironmentVariableW(L"SEVRINPORT_TRACE", NULL);
        OpenCommParams open = {kRefusedPort, 0, 0, 0};
        const int32_t handle = dll().OpenComm32(&open);
        EXPECT_GT(handle, 0) << LogContent();
        CloseCommParams close = {handle};
        if (handle > 0) dll().CloseComm32(&close);
        for (int i = 0; i < 40; ++i) dll().WriteBuff32("past the limit, so that the trace rotates");
        library_.Unload();
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(trace.c_str()));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((trace + L".old").c_str()));
        EXPECT_EQ(3u, scratch_.Files().size()) << "the trace, its old file and nothing else beside the kit";
        EXPECT_EQ("", LogContent());
        DeleteFileW(trace.c_str());
        DeleteFileW((trace + L".old").c_str());
        DeleteFileW(recording.c_str());
    }
}
