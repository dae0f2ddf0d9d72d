// Words for the codes and bit masks of the platform's serial records (DCB,
// COMMPROP, COMSTAT), as a technician reads them beside the documentation.
#ifndef PORTCHECK_COMM_WORDS_H
#define PORTCHECK_COMM_WORDS_H

#include <stdint.h>
#include <string>

std::string ParityName(unsigned code);   // "0 none"
std::string StopBitsName(unsigned code); // "0 (1 stop bit)"
std::string DtrControlName(unsigned code);
std::string RtsControlName(unsigned code);
std::string CharName(int c); // "0x11 (XON)"

std::string MaxBaudName(uint32_t code);
std::string SettableBaudWords(uint32_t mask);
std::string SettableParamsWords(uint32_t mask);
std::string SettableDataWords(uint32_t mask);
std::string SettableStopParityWords(uint32_t mask);
std::string ProviderSubTypeName(uint32_t code);
std::string ProviderCapabilitiesWords(uint32_t mask);
// "0x8 (framing)": the one wording of line errors, in the rows, the
// verdict and show.
std::string LineErrorWords(uint32_t mask);

#endif
