#include "options.h"

#include "port/line_words.h"
#include "port/parity.h"
#include "sevrinport.h"
#include "text/c_string.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int kMaxCount = SEVRINPORT_BUFFER_SIZE; // the library's staging buffers

bool ParseWhole(const std::string &text, long minimum, long maximum, int *value) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (!isdigit(static_cast<unsigned char>(text[i]))) return false;
    errno = 0;
    const long parsed = strtol(text.c_str(), NULL, 10);
    if (errno != 0 || parsed < minimum || parsed > maximum) return false;
    *value = static_cast<int>(parsed);
    return true;
}

// A parity by the library's word or letter for it, in either case.
bool ParseParity(const std::string &text, char *parity) {
    for (int32_t code = 0; ParityWord(code) != NULL; ++code) {
        const char letter[] = {ParityLetter(code), '\0'};
        if (EqualsIgnoringCase(text.c_str(), ParityWord(code)) || EqualsIgnoringCase(text.c_str(), letter)) {
            *parity = letter[0];
            return true;
        }
    }
    return false;
}

struct NumberOption {
    const char *name;
    long minimum;
    long maximum;
    int CheckOptions::*field;
};

const NumberOption kNumberOptions[] = {
    {"--baud", 1, 4000000, &CheckOptions::baud},     {"--data", 5, 8, &CheckOptions::dataBits},
    {"--stop", 1, 2, &CheckOptions::stopBits},       {"--count", 1, kMaxCount, &CheckOptions::count},
    {"--repeat", 1, 1000000, &CheckOptions::repeat}, {"--timeout", 1, 600000, &CheckOptions::timeoutMs},
};

std::string RangeText(const NumberOption &option) {
    return "a whole number from " + std::to_string(option.minimum) + " to " + std::to_string(option.maximum);
}

const NumberOption *FindNumberOption(const std::string &name) {
    for (const NumberOption &option : kNumberOptions)
        if (name == option.name) return &option;
    return NULL;
}

// One option that takes a value, --name VALUE or --name=VALUE, from argv[*at];
// *at moves past a value taken from the next argument.
bool TakeValuedOption(int argc, char **argv, int *at, CheckOptions *options, std::string *problem) {
    const std::string arg = argv[*at];
    std::string name = arg, value;
    bool hasValue = false;
    const size_t equals = arg.find('=');
    if (equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
        hasValue = true;
    }
    const NumberOption *number = FindNumberOption(name);
    if (number == NULL && name != "--parity" && name != "--dll" && name != "--output") {
        *problem = "unknown option '" + name + "'";
        return false;
    }
    if (!hasValue) {
        if (*at + 1 >= argc) {
            *problem = name + " needs a value";
            return false;
        }
        value = argv[++*at];
    }

    if (number != NULL) {
        if (ParseWhole(value, number->minimum, number->maximum, &(options->*(number->field)))) return true;
        *problem = name + ": '" + value + "' is not " + RangeText(*number);
        return false;
    }
    if (name == "--parity") {
        if (ParseParity(value, &options->parity)) return true;
        *problem = "--parity: '" + value + "' is not one of n, o, e, m, s (none, odd, even, mark, space)";
        return false;
    }
    if (value.empty()) {
        *problem = name + " needs a path";
        return false;
    }
    if (name == "--output") {
        options->pagePath = value;
        return true;
    }
    options->dllPath = value;
    options->dllGiven = true;
    return true;
}

// The arguments that are not options: the mode, then its port numbers.
struct Positionals {
    std::string words[3];
    int count = 0;
};

bool TakePort(const std::string &word, int *port, std::string *problem) {
    if (ParseWhole(word, 1, 255, port)) return true;
    *problem = "port '" + word + "' is not a number from 1 to 255";
    return false;
}

bool TakeMode(const Positionals &given, CheckOptions *options, std::string *problem) {
    if (given.count == 0) {
        *problem = "no mode given: loopback N, pair N M, list, show N, settings [PATH], replay FILE or view FILE";
        return false;
    }
    const std::string &mode = given.words[0];
    if (mode == "settings") {
        if (given.count > 2) {
            *problem = "settings takes at most one path";
            return false;
        }
        options->mode = CheckMode::Settings;
        options->settingsPath = given.words[1];
        return true;
    }
    if (mode == "replay" || mode == "view") {
        if (given.count != 2 || given.words[1].empty()) {
            *problem = mode + " takes one file, the recording";
            return false;
        }
        options->mode = mode == "replay" ? CheckMode::Replay : CheckMode::View;
        options->recordingPath = given.words[1];
        return true;
    }
    const int wanted = mode == "loopback" || mode == "show" ? 2 : mode == "pair" ? 3 : mode == "list" ? 1 : 0;
    if (wanted == 0) {
        *problem = "unknown mode '" + mode +
                   "': use loopback N, pair N M, list, show N, settings [PATH], replay FILE or view FILE";
        return false;
    }
    if (given.count != wanted) {
        static const char *const kTakes[] = {" takes no port number", " takes one port number",
                                             " takes two port numbers"};
        *problem = mode + kTakes[wanted - 1];
        return false;
    }
    options->mode = mode == "loopback" ? CheckMode::Loopback
                    : mode == "pair"   ? CheckMode::Pair
                    : mode == "list"   ? CheckMode::List
                                       : CheckMode::Show;
    if (options->mode == CheckMode::List) return true;
    if (!TakePort(given.words[1], &options->port, problem)) return false;
    if (options->mode != CheckMode::Pair) return true;
    if (!TakePort(given.words[2], &options->farPort, problem)) return false;
    if (options->farPort == options->port) {
        *problem = "pair needs two different ports";
        return false;
    }
    return true;
}

} // namespace

ParseOutcome ParseCheckOptions(int argc, char **argv, CheckOptions *options, std::string *problem) {
    Positionals positionals;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "/?") return ParseOutcome::Help;
        if (arg == "--dialogs") {
            options->leaveDialogs = true;
        } else if (arg == "--verbose") {
            options->verbose = true;
        } else if (arg == "--open") {
            options->openEach = true;
        } else if (arg.compare(0, 2, "--") == 0) {
            if (!TakeValuedOption(argc, argv, &i, options, problem)) return ParseOutcome::Invalid;
        } else if (positionals.count < 3) {
            positionals.words[positionals.count++] = arg;
        } else {
            *problem = "unexpected argument '" + arg + "'";
            return ParseOutcome::Invalid;
        }
    }
    if (!TakeMode(positionals, options, problem)) return ParseOutcome::Invalid;
    if (options->openEach && options->mode != CheckMode::List) {
        *problem = "--open goes with list only";
        return ParseOutcome::Invalid;
    }
    if (!options->pagePath.empty() && options->mode != CheckMode::View) {
        *problem = "--output goes with view only";
        return ParseOutcome::Invalid;
    }
    return ParseOutcome::Run;
}

void PrintUsage(FILE *to, bool withExamples) {
    fputs("usage: portcheck loopback N [options]   port N has a loopback plug\n"
          "       portcheck pair N M [options]     a null-modem cable joins ports N and M\n"
          "       portcheck list [--open]          the machine's COM ports and the mapped ones\n"
          "       portcheck show N                 what the driver of port N holds, or its map entry\n"
          "       portcheck settings [PATH]        Sevrinport.ini as the library reads it\n"
          "       portcheck replay FILE            a recording (a trace, or a device written by hand)\n"
          "       portcheck view FILE              the recording drawn as one HTML page (--output PAGE)\n"
          "\n"
          "Drives Sevrinport.dll on port N (COMN) through a whole exchange: open, set\n"
          "the line, write a test pattern, read it back, query line errors, close.\n"
          "In pair mode the checker opens port M itself as the far end and sends the\n"
          "pattern back the other way.\n"
          "\n"
          "list names every COM port of the machine by number: the device it leads\n"
          "to, its name in the registry's SERIALCOMM map and what the Ports device\n"
          "class knows (friendly name, hardware id, a USB adapter's ids and serial\n"
          "number); then each entry of Sevrinport.ini [Ports], beside the library,\n"
          "and what the library makes of it. It only looks: no port is opened (an\n"
          "open raises DTR and RTS on many drivers, which resets many boards) and no\n"
          "server is connected to (which could take a one-client server's only slot).\n"
          "list --open also opens each port a moment to see whether it is free\n"
          "(nothing written or set), and asks each mapped server through OpenComm32\n"
          "and CloseComm32.\n"
          "show reads port N's settings record, time-outs, properties, modem lines\n"
          "and queues; what the driver cannot give, it says, and goes on. On a\n"
          "number that [Ports] maps, the library never opens the machine's port:\n"
          "show names the entry as the library reads it, opens it through\n"
          "OpenComm32 and CloseComm32, and says what its server holds of the line\n"
          "(loop:// and replay:// have none to ask).\n"
          "settings reads Sevrinport.ini with the library's own parser, and loads,\n"
          "opens and connects nothing: PATH is the file, its folder, or a DLL beside\n"
          "it (default: beside --dll, or beside the checker). It prints every key\n"
          "the library reads, its value and what the library does with it, then\n"
          "every line the library ignores or refuses, with its number and why.\n"
          "replay reads FILE with the library's own reader, as a replay:// port\n"
          "would at its open, and loads, opens and plays nothing: each process\n"
          "(program, library, load time), its ports and sessions with the options\n"
          "that pick each for a replay (?process=&session=&port=), their calls,\n"
          "bytes each way, failures and line errors, and the longest silences\n"
          "between calls that moved data; a device written by hand the same way.\n"
          "A file the reader refuses is named with the line and why.\n"
          "view reads FILE the same way and draws it as one HTML page that opens\n"
          "from a file in any current browser and asks for nothing outside itself:\n"
          "the processes and sessions, a timeline of every call with the bytes each\n"
          "way, failures, dialogs and silences, the conversation as text, and a\n"
          "search. The page goes beside FILE (.txt replaced by .html) unless\n"
          "--output names it; an existing page is replaced whole.\n"
          "\n"
          "options:\n"
          "  --baud N       bits per second (default 9600)\n"
          "  --parity P     n, o, e, m or s (default n)\n"
          "  --data N       data bits, 5 to 8 (default 8)\n"
          "  --stop N       stop bits, 1 or 2 (default 1)\n"
          "  --count N      bytes per exchange, 1 to 1024 (default 64)\n"
          "  --repeat N     exchanges to run (default 1); prints progress and throughput\n"
          "  --timeout MS   how long a read waits beyond the line time (default 1000);\n"
          "                 on a port mapped to a network server, the map's read_timeout_ms\n"
          "  --dialogs      leave the library's dialogs on screen for you to dismiss\n"
          "                 (by default the checker reads, prints and dismisses them)\n"
          "  --verbose      print every call of every exchange\n"
          "  --open         list: open each port and connect to each mapped server\n"
          "  --dll PATH     the library to load (default Sevrinport.dll beside the checker)\n"
          "  --output PAGE  view: the page to write\n"
          "  --help         this text\n"
          "\n"
          "exit status: 0 check passed; list and show: done; settings: every line used;\n"
          "               replay: the recording read whole; view: the page written\n"
          "             1 check failed; show: the port would not open, or its entry is\n"
          "               refused or its server does not answer; settings: a line\n"
          "               ignored or refused, or a file that cannot be read; replay:\n"
          "               the recording refused, or it cannot be read; view: the\n"
          "               recording refused, or the page cannot be written\n"
          "             2 invalid arguments\n"
          "             3 the library could not be loaded\n"
          "             4 the exchanges passed, but the driver holds other settings than\n"
          "               asked while SetCommState32 reported success\n",
          to);
    if (withExamples) {
        fputs("\n"
              "examples:\n"
              "  portcheck loopback 1\n"
              "  portcheck loopback 3 --baud 19200 --parity e --data 7 --repeat 100\n"
              "  portcheck pair 1 2 --count 1024 --timeout 3000\n"
              "  portcheck settings C:\\Plant\\Line3\\Sevrinport.dll\n"
              "  portcheck replay C:\\Field\\line3-trace.txt\n"
              "  portcheck view C:\\Field\\line3-trace.txt   (writes C:\\Field\\line3-trace.html)\n"
              "  portcheck list --open  (under Wine, as the checker's tests see it)\n"
              "      port    device                 SERIALCOMM             opens now\n"
              "      COM1    \\Device\\Serial0        \\Device\\Serial0        free\n"
              "      COM5    \\Device\\Serial4        \\Device\\Serial4        in use: error 5 (0x5): Access denied.\n"
              "      COM10   \\Device\\Serial9        \\Device\\Serial9        free\n"
              "              Ports class: \"USB Serial Port (COM10)\", hardware id USB\\VID_0403&PID_6001&REV_0600;\n"
              "              USB vendor 0403 product 6001, serial number A600TEST\n"
              "              entry to paste: COM1=usb://0403:6001?serial=A600TEST (COM1: the number the application "
              "opens)\n"
              "  portcheck show 1       (under Wine: ./dev demo show 1)\n"
              "      settings record (GetCommState):\n"
              "        BaudRate                     38400 baud\n"
              "        fOutxCtsFlow                 0 off; when on, output waits for CTS\n"
              "      modem lines (GetCommModemStatus):\n"
              "        the driver cannot say: error 50 (0x32): Request not supported.\n",
              to);
    }
}

std::string LineSummary(const CheckOptions &options) {
    return std::to_string(options.baud) + " " + std::to_string(options.dataBits) +
           static_cast<char>(toupper(static_cast<unsigned char>(options.parity))) + std::to_string(options.stopBits);
}

std::string ModeName(const CheckOptions &options) { return options.mode == CheckMode::Pair ? "pair" : "loopback"; }

std::string PortName(int port) { return "COM" + std::to_string(port); }
