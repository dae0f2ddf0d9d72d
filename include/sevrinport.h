/*
 * Sevrinport.dll: one serial (COM) port at a time through eight plain calls.
 *
 * Every call takes the address of a caller-owned record of 32-bit signed
 * little-endian slots (or, for the two buffer calls, a byte string) and
 * returns a 32-bit signed integer. The calling convention is caller-cleans
 * (__cdecl) and the names are exported undecorated.
 */
#ifndef SEVRINPORT_H
#define SEVRINPORT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define SEVRINPORT_CALL __cdecl
#else
#define SEVRINPORT_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* OpenComm32: opens port portNumber (COMn) for exclusive use. */
typedef struct OpenCommParams {
    int32_t portNumber; /*  0 in  */
    int32_t reserved1;  /*  4 not touched */
    int32_t reserved2;  /*  8 not touched */
    int32_t handle;     /* 12 out: new handle, or -1 */
} OpenCommParams;

/* CloseComm32: closes the handle in slot 0. */
typedef struct CloseCommParams {
    int32_t handle; /* 0 in */
} CloseCommParams;

/* SetCommState32: baud rate, parity, data bits and stop bits of the open port. */
typedef struct CommStateParams {
    int32_t baudRate; /*  0 in */
    int32_t parity;   /*  4 in/out: 0..4 or a letter code; replaced by 0..4 */
    int32_t dataBits; /*  8 in */
    int32_t stopBits; /* 12 in */
    int32_t status;   /* 16 out: always 0 */
} CommStateParams;

/* WriteComm32 and ReadComm32. */
typedef struct CommIoParams {
    int32_t handle;      /*  0 in: ReadComm32 reads from it; WriteComm32 ignores it */
    int32_t reserved1;   /*  4 not touched */
    int32_t count;       /*  8 in: bytes to send or to read, at most 1024 */
    int32_t transferred; /* 12 out: bytes sent or received */
    int32_t error;       /* 16 out: platform error code of a reported failure */
} CommIoParams;

/* GetCommError32: line errors and input queue of the open port. */
typedef struct CommErrorParams {
    int32_t id;      /*  0 in: shown in the log entry only */
    int32_t inQueue; /*  4 out: bytes waiting in the input queue */
    int32_t errors;  /*  8 out: line-error mask, or the error code of a failed query */
    int32_t ok;      /* 12 out: nonzero when the query succeeded */
} CommErrorParams;

/* Size of the two staging buffers and of the ReadBuff32 destination. */
#define SEVRINPORT_BUFFER_SIZE   1024
#define SEVRINPORT_READBUFF_SIZE 3

int32_t SEVRINPORT_CALL OpenComm32(OpenCommParams *params);
int32_t SEVRINPORT_CALL CloseComm32(CloseCommParams *params);
int32_t SEVRINPORT_CALL SetCommState32(CommStateParams *params);
int32_t SEVRINPORT_CALL WriteBuff32(const char *source);
int32_t SEVRINPORT_CALL WriteComm32(CommIoParams *params);
int32_t SEVRINPORT_CALL ReadComm32(CommIoParams *params);
int32_t SEVRINPORT_CALL ReadBuff32(char *destination);
int32_t SEVRINPORT_CALL GetCommError32(CommErrorParams *params);

/* The records are a binary interface: pin every offset and size. */
#if defined(__cplusplus)
#define SEVRINPORT_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define SEVRINPORT_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
/* Older C compilers: a negative array size stops the build instead. */
#define SEVRINPORT_ASSERT_JOIN2(a, b) a##b
#define SEVRINPORT_ASSERT_JOIN(a, b)  SEVRINPORT_ASSERT_JOIN2(a, b)
#define SEVRINPORT_ASSERT(cond, msg)                                                                                   \
    typedef char SEVRINPORT_ASSERT_JOIN(sevrinport_layout_check_, __LINE__)[(cond) ? 1 : -1]
#endif

SEVRINPORT_ASSERT(sizeof(OpenCommParams) == 16, "OpenCommParams size");
SEVRINPORT_ASSERT(offsetof(OpenCommParams, portNumber) == 0, "OpenCommParams.portNumber");
SEVRINPORT_ASSERT(offsetof(OpenCommParams, reserved1) == 4, "OpenCommParams slot 4");
SEVRINPORT_ASSERT(offsetof(OpenCommParams, reserved2) == 8, "OpenCommParams slot 8");
SEVRINPORT_ASSERT(offsetof(OpenCommParams, handle) == 12, "OpenCommParams.handle");

SEVRINPORT_ASSERT(sizeof(CloseCommParams) == 4, "CloseCommParams size");
SEVRINPORT_ASSERT(offsetof(CloseCommParams, handle) == 0, "CloseCommParams.handle");

SEVRINPORT_ASSERT(sizeof(CommStateParams) == 20, "CommStateParams size");
SEVRINPORT_ASSERT(offsetof(CommStateParams, baudRate) == 0, "CommStateParams.baudRate");
SEVRINPORT_ASSERT(offsetof(CommStateParams, parity) == 4, "CommStateParams.parity");
SEVRINPORT_ASSERT(offsetof(CommStateParams, dataBits) == 8, "CommStateParams.dataBits");
SEVRINPORT_ASSERT(offsetof(CommStateParams, stopBits) == 12, "CommStateParams.stopBits");
SEVRINPORT_ASSERT(offsetof(CommStateParams, status) == 16, "CommStateParams.status");

SEVRINPORT_ASSERT(sizeof(CommIoParams) == 20, "CommIoParams size");
SEVRINPORT_ASSERT(offsetof(CommIoParams, handle) == 0, "CommIoParams.handle");
SEVRINPORT_ASSERT(offsetof(CommIoParams, reserved1) == 4, "CommIoParams slot 4");
SEVRINPORT_ASSERT(offsetof(CommIoParams, count) == 8, "CommIoParams.count");
SEVRINPORT_ASSERT(offsetof(CommIoParams, transferred) == 12, "CommIoParams.transferred");
SEVRINPORT_ASSERT(offsetof(CommIoParams, error) == 16, "CommIoParams.error");

SEVRINPORT_ASSERT(sizeof(CommErrorParams) == 16, "CommErrorParams size");
SEVRINPORT_ASSERT(offsetof(CommErrorParams, id) == 0, "CommErrorParams.id");
SEVRINPORT_ASSERT(offsetof(CommErrorParams, inQueue) == 4, "CommErrorParams.inQueue");
SEVRINPORT_ASSERT(offsetof(CommErrorParams, errors) == 8, "CommErrorParams.errors");
SEVRINPORT_ASSERT(offsetof(CommErrorParams, ok) == 12, "CommErrorParams.ok");

#undef SEVRINPORT_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* SEVRINPORT_H */
