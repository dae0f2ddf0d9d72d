// Drives the eight calls in whatever order and with whatever slot values
// the input asks for, against the scripted device, and checks after every
// call that the library did exactly what the model says that call must do
// and nothing else: the result, every slot of the caller's record (owned or
// not), the bytes around the caller's buffers, the port context, the device
// calls made, the dialogs shown and the log file on disk.
//
// Each step's device answers are set before its call, so they never leak
// into the next one. Every process runs its inputs in a scratch directory
// of its own (the library logs into the current one), so parallel workers
// never share a log.
#include "fuzz_checks.h"
#include "library_model.h"
#include "step_decoder.h"

#include "local/local_device_fake.h"
#include "diag/error_dialog_fake.h"
#include "frame/port_context.h"
#include "oracles/log_file.h"
#include "oracles/open_descriptors.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

const int kMaxSteps = 256;

LibraryModel g_model;
size_t g_logChecked; // bytes of the log already compared
int g_writeDialogs;  // write dialogs since the load

// 0 when the file does not exist.
size_t LogFileSize() {
    struct stat st;
    return stat(oracle::kLogFile, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

// Lines of `text` that begin with `prefix`.
int CountLines(const std::string &text, const char *prefix) {
    int count = 0;
    const size_t length = strlen(prefix);
    for (size_t start = 0; start < text.size();) {
        if (text.compare(start, length, prefix) == 0) ++count;
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return count;
}

int g_descriptorsAtLoad;

void OnDialog(const char *body, const char *title) {
    if (strcmp(body, "Write Error") == 0) ++g_writeDialogs;
    // A failed status query's entry is on disk before its dialog appears.
    if (strcmp(body, "GetCommError32 Error") == 0)
        FUZZ_CHECK(oracle::ReadLogFile() == g_model.log, "status entry on disk before its dialog");
    FUZZ_CHECK(strlen(title) < kMessageBufferSize, "dialog title within the message buffer");
}

void ResetAll() {
    ResetPortContext();
    FakeDeviceReset();
    DialogRecorderReset();
    g_dialogRecorder.onShow = OnDialog;
    unlink(oracle::kLogFile);
    ModelReset(g_model);
    g_logChecked = 0;
    g_writeDialogs = 0;
    g_descriptorsAtLoad = oracle::OpenDescriptors();
}

// Each step starts with an empty call list and no dialog, so the step's
// own device calls and dialogs can be compared exactly.
void BeginStep() {
    g_fakeDevice.callCount = 0;
    g_dialogRecorder.count = 0;
}

void CheckCallEffects(const Expectation &e, int32_t result, const char *call) {
    FUZZ_CHECK(result == e.result, call);
    FUZZ_CHECK(g_fakeDevice.callCount == e.callCount, "number of device calls");
    for (int i = 0; i < e.callCount; ++i) {
        const FakeCall &c = g_fakeDevice.calls[i];
        FUZZ_CHECK(c.op == e.calls[i].op, "device operation");
        FUZZ_CHECK(c.handle == e.calls[i].handle, "handle handed to the device");
        FUZZ_CHECK(c.count == e.calls[i].count, "byte count handed to the device");
    }
    FUZZ_CHECK(g_dialogRecorder.count == (e.dialog.shown ? 1 : 0), "number of dialogs");
    if (!e.dialog.shown) return;
    FUZZ_CHECK(e.dialog.body == g_dialogRecorder.dialogs[0].body, "dialog body");
    FUZZ_CHECK(e.dialog.title == g_dialogRecorder.dialogs[0].title, "dialog title");
}

// Invariants that hold after every call, whatever it was.
void CheckState() {
    const PortContext &ctx = g_portContext;
    FUZZ_CHECK(memchr(ctx.messageBuffer, '\0', sizeof ctx.messageBuffer) != NULL, "message buffer terminated");
    FUZZ_CHECK(ctx.handle == g_model.handle, "context handle");
    FUZZ_CHECK(ctx.portNumber == g_model.portNumber, "context port number");
    FUZZ_CHECK(memcmp(ctx.readBuffer, g_model.readBuffer, sizeof ctx.readBuffer) == 0, "read buffer");
    FUZZ_CHECK(memcmp(ctx.writeBuffer, g_model.writeBuffer, sizeof ctx.writeBuffer) == 0, "write buffer");
    FUZZ_CHECK(ctx.writeFailures == g_model.writeFailures, "write-failure counter");
    FUZZ_CHECK(ctx.writeFailures <= kReportLimit, "write-failure counter within the limit");
    FUZZ_CHECK(g_writeDialogs <= kReportLimit, "at most three write dialogs");
    // The bytes are compared whenever an entry was due; an entry written
    // when none was shows then, or in the size at the input's end.
    if (g_model.log.size() != g_logChecked) {
        const std::string onDisk = oracle::ReadLogFile();
        FUZZ_CHECK(onDisk == g_model.log, "log file content");
        FUZZ_CHECK(CountLines(onDisk, "  WriteFile error") <= kReportLimit, "at most three write entries");
        g_logChecked = onDisk.size();
    }
}

// Records live on the heap at their exact size, so a slot written past
// the record's end is an overflow the sanitizer reports.
template <typename T> T *HeapCopy(const T &record) {
    T *p = static_cast<T *>(malloc(sizeof(T)));
    memcpy(p, &record, sizeof(T));
    return p;
}

template <typename T> void CheckRecord(const T *record, const T &after, const char *what) {
    FUZZ_CHECK(memcmp(record, &after, sizeof after) == 0, what);
}

KnownHandles Known() { return KnownHandles{g_portContext.handle, g_model.lastOpened}; }

void RunOpen(InputReader &in) {
    const OpenStep s = DecodeOpen(in);
    FakeDeviceSetDefault(kFakeClose, s.close);
    FakeDeviceSetDefault(kFakeOpen, s.open);
    OpenCommParams after;
    std::string name;
    const Expectation e = ModelOpen(g_model, s, g_fakeDevice.nextHandle, &after, &name);

    OpenCommParams *p = HeapCopy(s.record);
    BeginStep();
    CheckCallEffects(e, OpenComm32(p), "OpenComm32 result");
    CheckRecord(p, after, "OpenComm32 record slots");
    if (!name.empty()) FUZZ_CHECK(name == g_fakeDevice.openedName, "device name");
    free(p);
}

void RunClose(InputReader &in) {
    const CloseStep s = DecodeClose(in, Known());
    FakeDeviceSetDefault(kFakeClose, s.close);
    const Expectation e = ModelClose(g_model, s);

    CloseCommParams *p = HeapCopy(s.record);
    BeginStep();
    CheckCallEffects(e, CloseComm32(p), "CloseComm32 result");
    CheckRecord(p, s.record, "CloseComm32 record");
    free(p);
}

void RunSettings(InputReader &in) {
    const SettingsStep s = DecodeSettings(in);
    FakeDeviceSetDefault(kFakeParseMode, s.parse);
    FakeDeviceSetDefault(kFakeReadSettings, s.read);
    FakeDeviceSetDefault(kFakeApplySettings, s.apply);
    g_fakeDevice.parsed = s.parsed;
    g_fakeDevice.port = s.port;
    memset(&g_fakeDevice.applied, 0xA5, sizeof g_fakeDevice.applied);
    const DeviceSettings appliedBefore = g_fakeDevice.applied;
    CommStateParams after;
    std::string mode;
    bool applies = false;
    DeviceSettings applied;
    const Expectation e = ModelSettings(g_model, s, &after, &mode, &applies, &applied);

    CommStateParams *p = HeapCopy(s.record);
    BeginStep();
    CheckCallEffects(e, SetCommState32(p), "SetCommState32 result");
    CheckRecord(p, after, "SetCommState32 record slots");
    FUZZ_CHECK(mode == g_fakeDevice.parsedMode, "mode string");
    const DeviceSettings &reached = applies ? applied : appliedBefore;
    FUZZ_CHECK(memcmp(&g_fakeDevice.applied, &reached, sizeof reached) == 0, "settings applied, or nothing");
    free(p);
}

void RunStage(InputReader &in) {
    const StageStep s = DecodeStage(in);
    const Expectation e = ModelStage(g_model, s);

    // Exactly as long as the caller's string, terminator only if it has one.
    char *source = static_cast<char *>(malloc(s.source.size() + (s.terminated ? 1 : 0)));
    memcpy(source, s.source.data(), s.source.size());
    if (s.terminated) source[s.source.size()] = '\0';
    BeginStep();
    CheckCallEffects(e, WriteBuff32(source), "WriteBuff32 result");
    free(source);
}

void RunWrite(InputReader &in) {
    const TransferStep s = DecodeWrite(in, Known());
    FakeDeviceSetDefault(kFakeWrite, s.device);
    CommIoParams after;
    const Expectation e = ModelWrite(g_model, s, &after);

    CommIoParams *p = HeapCopy(s.record);
    BeginStep();
    CheckCallEffects(e, WriteComm32(p), "WriteComm32 result");
    CheckRecord(p, after, "WriteComm32 record slots");
    if (e.callCount == 1)
        FUZZ_CHECK(memcmp(g_fakeDevice.written, g_model.writeBuffer, e.calls[0].count) == 0, "bytes sent");
    free(p);
}

void RunRead(InputReader &in) {
    const TransferStep s = DecodeRead(in, Known());
    FakeDeviceSetDefault(kFakeRead, s.device);
    FakeDeviceFeed(s.incoming.data(), static_cast<uint32_t>(s.incoming.size()));
    CommIoParams after;
    const Expectation e = ModelRead(g_model, s, &after);

    CommIoParams *p = HeapCopy(s.record);
    BeginStep();
    CheckCallEffects(e, ReadComm32(p), "ReadComm32 result");
    CheckRecord(p, after, "ReadComm32 record slots");
    free(p);
}

// The destination is exactly three bytes long, so a fourth byte written
// is a heap overflow the sanitizer reports.
void RunFetch(InputReader &in) {
    const FetchStep s = DecodeFetch(in);
    unsigned char expected[SEVRINPORT_READBUFF_SIZE];
    const Expectation e = ModelFetch(g_model, expected);

    unsigned char *destination = static_cast<unsigned char *>(malloc(SEVRINPORT_READBUFF_SIZE));
    memcpy(destination, s.destination, SEVRINPORT_READBUFF_SIZE);
    BeginStep();
    CheckCallEffects(e, ReadBuff32(reinterpret_cast<char *>(destination)), "ReadBuff32 result");
    FUZZ_CHECK(memcmp(destination, expected, sizeof expected) == 0, "ReadBuff32 bytes");
    free(destination);
}

void RunLineStatus(InputReader &in) {
    const LineStatusStep s = DecodeLineStatus(in);
    FakeDeviceSetDefault(kFakeLineStatus, s.query);
    g_fakeDevice.inQueue = s.inQueue;
    CommErrorParams after;
    const Expectation e = ModelLineStatus(g_model, s, &after);

    CommErrorParams *p = HeapCopy(s.record);
    BeginStep();
    CheckCallEffects(e, GetCommError32(p), "GetCommError32 result");
    CheckRecord(p, after, "GetCommError32 record slots");
    free(p);
}

// A null address: the failure value, and nothing touched or shown.
void RunNull(InputReader &in) {
    const NullStep s = DecodeNull(in);
    const Expectation e = ModelNull(s);
    BeginStep();
    int32_t result = 0;
    switch (s.call) {
    case 0: result = OpenComm32(NULL); break;
    case 1: result = CloseComm32(NULL); break;
    case 2: result = SetCommState32(NULL); break;
    case 3: result = WriteBuff32(NULL); break;
    case 4: result = WriteComm32(NULL); break;
    case 5: result = ReadComm32(NULL); break;
    case 6: result = ReadBuff32(NULL); break;
    default: result = GetCommError32(NULL); break;
    }
    CheckCallEffects(e, result, "null address result");
}

std::string g_scratch;
int g_home = -1; // the directory the fuzzer was started in

void LeaveScratch() {
    unlink((g_scratch + "/" + oracle::kLogFile).c_str());
    rmdir(g_scratch.c_str());
}

} // namespace

// A scratch directory for this process alone, removed at exit. Inputs run
// in it; between them the fuzzer is back where it started, so the paths it
// was given mean what they meant.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != NULL && *tmp != '\0' ? tmp : "/tmp") + "/sevrinport-fuzz-XXXXXX";
    g_home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_home < 0 || mkdtemp(&pattern[0]) == NULL) {
        perror("sevrinport fuzzer: scratch directory");
        abort();
    }
    g_scratch = pattern;
    atexit(LeaveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FUZZ_CHECK(chdir(g_scratch.c_str()) == 0, "into the scratch directory");
    InputReader in(data, size);
    // Every input is a fresh load of the library.
    ResetAll();
    for (int step = 0; step < kMaxSteps && !in.AtEnd(); ++step) {
        switch (DecodeKind(in)) {
        case kStepOpen: RunOpen(in); break;
        case kStepClose: RunClose(in); break;
        case kStepSettings: RunSettings(in); break;
        case kStepStage: RunStage(in); break;
        case kStepWrite: RunWrite(in); break;
        case kStepRead: RunRead(in); break;
        case kStepFetch: RunFetch(in); break;
        case kStepLineStatus: RunLineStatus(in); break;
        default: RunNull(in); break;
        }
        CheckState();
    }
    // The log only grows, so its size shows any entry written or missed.
    FUZZ_CHECK(LogFileSize() == g_model.log.size(), "log file size");
    FUZZ_CHECK(oracle::OpenDescriptors() == g_descriptorsAtLoad, "no file left open");
    FUZZ_CHECK(fchdir(g_home) == 0, "back where the fuzzer started");
    return 0;
}
