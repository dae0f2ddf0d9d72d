// What the library must do, step by step, kept beside the real one: the
// state it should hold and, for each call, the result, the record as the
// caller should find it, the device calls, the dialog and the log entry.
// Written from the calls' documented behaviour, never from the library's
// code, with the test oracles for parity and the log texts.
#ifndef SEVRINPORT_FUZZ_LIBRARY_MODEL_H
#define SEVRINPORT_FUZZ_LIBRARY_MODEL_H

#include "steps.h"

#include <stdint.h>

#include <string>

// Write failures that are shown and logged while the library stays loaded.
const int32_t kReportLimit = 3;

struct LibraryModel {
    int32_t handle;
    int32_t portNumber;
    unsigned char readBuffer[SEVRINPORT_BUFFER_SIZE];
    unsigned char writeBuffer[SEVRINPORT_BUFFER_SIZE];
    int32_t writeFailures;
    std::string log;    // the file's bytes: every line feed as CR LF
    int32_t lastOpened; // last handle the device gave
};

struct ExpectedDialog {
    bool shown;
    std::string body;
    std::string title;
};

// What one call must do besides changing the state.
struct Expectation {
    int32_t result;
    FakeCall calls[3]; // the device operations, in order
    int callCount;
    ExpectedDialog dialog;
};

// As the library is at load: no port, zeroed buffers, nothing counted.
void ModelReset(LibraryModel &m);

// `nextHandle` is the handle the device hands out next; `deviceName` the
// name the open must ask for, "" when no open is due.
Expectation ModelOpen(LibraryModel &m, const OpenStep &s, int32_t nextHandle, OpenCommParams *after,
                      std::string *deviceName);
Expectation ModelClose(LibraryModel &m, const CloseStep &s);
// `mode` is the string handed to the parse; `applied` what reaches the
// port, when `applies` says anything does.
Expectation ModelSettings(LibraryModel &m, const SettingsStep &s, CommStateParams *after, std::string *mode,
                          bool *applies, DeviceSettings *applied);
Expectation ModelStage(LibraryModel &m, const StageStep &s);
Expectation ModelWrite(LibraryModel &m, const TransferStep &s, CommIoParams *after);
Expectation ModelRead(LibraryModel &m, const TransferStep &s, CommIoParams *after);
// `destination` is what the three bytes must hold afterwards.
Expectation ModelFetch(const LibraryModel &m, unsigned char destination[SEVRINPORT_READBUFF_SIZE]);
Expectation ModelLineStatus(LibraryModel &m, const LineStatusStep &s, CommErrorParams *after);
Expectation ModelNull(const NullStep &s);

#endif
