#include "com_names.h"

#include <ctype.h>

int ComNumberOf(const std::string &name) {
    if (name.size() < 4 || name.size() > 8) return 0;
    for (size_t i = 0; i < 3; ++i)
        if (toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
    int number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (!isdigit(static_cast<unsigned char>(name[i]))) return 0;
        number = number * 10 + (name[i] - '0');
    }
    return name[3] == '0' ? 0 : number;
}
