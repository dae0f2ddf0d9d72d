// Sevrinport.dll bound the way its callers bind it: LoadLibraryA, then each
// call by name. The records are plain runs of 32-bit slots.
#ifndef PORTCHECK_DLL_BINDING_H
#define PORTCHECK_DLL_BINDING_H

#include <stdint.h>
#include <string>

typedef int32_t(__cdecl *SlotCall)(int32_t *slots);
typedef int32_t(__cdecl *BufferCall)(char *bytes);

struct SevrinportCalls {
    SlotCall openComm;
    SlotCall closeComm;
    SlotCall setCommState;
    BufferCall writeBuff;
    SlotCall writeComm;
    SlotCall readComm;
    BufferCall readBuff;
    SlotCall getCommError;
};

// Slot indexes of each record.
enum OpenSlot { kOpenPortNumber = 0, kOpenHandle = 3, kOpenSlots = 4 };
enum CloseSlot { kCloseHandle = 0, kCloseSlots = 1 };
enum StateSlot { kStateBaud = 0, kStateParity = 1, kStateData = 2, kStateStop = 3, kStateStatus = 4, kStateSlots = 5 };
enum IoSlot { kIoHandle = 0, kIoCount = 2, kIoTransferred = 3, kIoError = 4, kIoSlots = 5 };
enum ErrorSlot { kErrorId = 0, kErrorInQueue = 1, kErrorMask = 2, kErrorOk = 3, kErrorSlots = 4 };

const int kStagingSize = 1024; // the library's buffers
const int kReadBuffSize = 3;   // what ReadBuff32 hands out

// Loads the library and finds all eight calls; on failure, problem says why.
bool BindSevrinport(const std::string &path, SevrinportCalls *calls, std::string *problem);

#endif
