// Turns a fuzz input into steps. Any input, however short, decodes to
// something (see input_reader.h); make-seeds.py writes inputs in this
// encoding: an opcode byte, then the step's fields in the order below.
#ifndef SEVRINPORT_FUZZ_STEP_DECODER_H
#define SEVRINPORT_FUZZ_STEP_DECODER_H

#include "input_reader.h"
#include "steps.h"

// Handles a step may hand back besides edge values: the context's port and
// the last one the device gave.
struct KnownHandles {
    int32_t context;
    int32_t lastOpened;
};

StepKind DecodeKind(InputReader &in);
OpenStep DecodeOpen(InputReader &in);
CloseStep DecodeClose(InputReader &in, const KnownHandles &known);
SettingsStep DecodeSettings(InputReader &in);
StageStep DecodeStage(InputReader &in);
TransferStep DecodeWrite(InputReader &in, const KnownHandles &known);
TransferStep DecodeRead(InputReader &in, const KnownHandles &known);
FetchStep DecodeFetch(InputReader &in);
LineStatusStep DecodeLineStatus(InputReader &in);
NullStep DecodeNull(InputReader &in);

#endif
