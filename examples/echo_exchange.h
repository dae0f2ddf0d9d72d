/*
 * The exchange both examples run: open a port, set 9600 8N1, send a short
 * text, read it back in 3-byte pieces, ask for the line state, close. It
 * reaches the library through a table of the eight calls, so that the two
 * programs differ only in how they fill it: linked_caller.c with the
 * imported functions, loaded_caller.c with GetProcAddress.
 */
#ifndef SEVRINPORT_EXAMPLES_ECHO_EXCHANGE_H
#define SEVRINPORT_EXAMPLES_ECHO_EXCHANGE_H

#include "sevrinport.h"

/* The exports are caller-cleans (__cdecl), not WINAPI (__stdcall): on 32-bit
 * Windows a pointer of the wrong convention corrupts the stack. */
typedef int32_t(__cdecl *OpenComm32Call)(OpenCommParams *params);
typedef int32_t(__cdecl *CloseComm32Call)(CloseCommParams *params);
typedef int32_t(__cdecl *SetCommState32Call)(CommStateParams *params);
typedef int32_t(__cdecl *WriteBuff32Call)(const char *source);
typedef int32_t(__cdecl *WriteComm32Call)(CommIoParams *params);
typedef int32_t(__cdecl *ReadComm32Call)(CommIoParams *params);
typedef int32_t(__cdecl *ReadBuff32Call)(char *destination);
typedef int32_t(__cdecl *GetCommError32Call)(CommErrorParams *params);

typedef struct SevrinportCalls {
    OpenComm32Call OpenComm32;
    CloseComm32Call CloseComm32;
    SetCommState32Call SetCommState32;
    WriteBuff32Call WriteBuff32;
    WriteComm32Call WriteComm32;
    ReadComm32Call ReadComm32;
    ReadBuff32Call ReadBuff32;
    GetCommError32Call GetCommError32;
} SevrinportCalls;

/* The COM number from the command line (1 when none is given), or 0 after
 * printing the usage for a bad one. */
long ParsePortArgument(int argc, char **argv);

/* Runs the exchange on COM<port>, printing each step in a line; 1 when what
 * came back equals what was sent, as on a loopback plug. */
int RunEchoExchange(const SevrinportCalls *calls, long port);

#endif
