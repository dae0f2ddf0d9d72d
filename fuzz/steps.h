// One step of a fuzz input, decoded: the call to make, every slot of the
// record it gets, and the device's answers to the operations it may make.
// Plain data, shared by the decoder that fills it, the model that predicts
// its outcome and the driver that runs it.
#ifndef SEVRINPORT_FUZZ_STEPS_H
#define SEVRINPORT_FUZZ_STEPS_H

#include "local/local_device_fake.h"
#include "sevrinport.h"

#include <stdint.h>

#include <string>

enum StepKind {
    kStepOpen,
    kStepClose,
    kStepSettings,
    kStepStage,
    kStepWrite,
    kStepRead,
    kStepFetch,
    kStepLineStatus,
    kStepNull,
    kStepKinds
};

struct OpenStep {
    OpenCommParams record;
    FakeOutcome close; // for the previous port, if one is open
    FakeOutcome open;
};

struct CloseStep {
    CloseCommParams record;
    FakeOutcome close;
};

struct SettingsStep {
    CommStateParams record;
    FakeOutcome parse;
    FakeOutcome read;
    FakeOutcome apply;
    DeviceSettings parsed; // what a successful parse yields
    DeviceSettings port;   // what the port holds before the call
};

// A string of any length, zero bytes inside included; `terminated` adds a
// zero after it, the one thing a longer string may lack.
struct StageStep {
    std::string source;
    bool terminated;
};

struct TransferStep {
    CommIoParams record;
    FakeOutcome device;
    std::string incoming; // bytes waiting at the device (reads only)
};

struct FetchStep {
    unsigned char destination[SEVRINPORT_READBUFF_SIZE]; // what it held before
};

struct LineStatusStep {
    CommErrorParams record;
    FakeOutcome query;
    uint32_t inQueue; // what a successful query reports waiting
};

// The export called with a null address, in the order of StepKind's calls:
// open, close, settings, stage, write, read, fetch, line status.
struct NullStep {
    int call;
};

// How many bytes of a count the staging buffers take: none of a negative
// one, at most the buffer.
inline uint32_t StagedBytes(int32_t count) {
    if (count < 0) return 0;
    return count > SEVRINPORT_BUFFER_SIZE ? static_cast<uint32_t>(SEVRINPORT_BUFFER_SIZE)
                                          : static_cast<uint32_t>(count);
}

#endif
