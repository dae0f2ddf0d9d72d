// Command line of the port checker: what to check and how.
#ifndef PORTCHECK_OPTIONS_H
#define PORTCHECK_OPTIONS_H

#include <stdio.h>
#include <string>

enum class CheckMode { Loopback, Pair, List, Show, Settings, Replay, View };

struct CheckOptions {
    CheckMode mode = CheckMode::Loopback;
    int port = 0;    // driven through the library; show: the port shown
    int farPort = 0; // pair mode: opened by the checker itself
    int baud = 9600;
    char parity = 'n'; // n, o, e, m or s
    int dataBits = 8;
    int stopBits = 1;
    int count = 64; // bytes per exchange
    int repeat = 1;
    int timeoutMs = 1000;
    bool leaveDialogs = false;
    bool verbose = false;
    bool openEach = false; // list: open each port and connect to each server, not only look
    std::string dllPath = "Sevrinport.dll";
    bool dllGiven = false;
    std::string settingsPath;  // settings: the file, its folder or a DLL beside it; "" for the DLL's
    std::string recordingPath; // replay, view: the trace or hand-written device read, as given (ANSI)
    std::string pagePath;      // view: --output, the page written; "" for beside the recording
};

enum class ParseOutcome { Run, Help, Invalid };

// Fills options from argv; on Invalid, problem holds a one-line reason.
ParseOutcome ParseCheckOptions(int argc, char **argv, CheckOptions *options, std::string *problem);

void PrintUsage(FILE *to, bool withExamples);

// "9600 8E1" style summary of the line settings.
std::string LineSummary(const CheckOptions &options);

// "loopback" or "pair", as the verdict names the check.
std::string ModeName(const CheckOptions &options);

// "COM3".
std::string PortName(int port);

#endif
