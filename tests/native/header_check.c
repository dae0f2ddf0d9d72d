/* The public header must build as plain C as well: its layout checks then
 * run through the C compiler, from C89 on. */
#include "sevrinport.h"

int32_t sevrinport_header_check(void) {
    CommIoParams io = {0, 0, 0, 0, 0};
    return io.count + (int32_t)sizeof(OpenCommParams);
}
