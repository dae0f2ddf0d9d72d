#include "wide_path.h"

#include <windows.h>

// MB_ERR_INVALID_CHARS: a broken UTF-8 name names no file, never another.
bool WidePathOf(const char *path, wchar_t *wide, size_t size) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, static_cast<int>(size));
    if (length <= 0 && size > 0) wide[0] = L'\0';
    return length > 0;
}

bool Utf8PathOf(const wchar_t *wide, char *path, size_t size) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, path, static_cast<int>(size), NULL, NULL);
    if (length <= 0 && size > 0) path[0] = '\0';
    return length > 0;
}

bool ModulePathOf(void *module, char *path, size_t size) {
    wchar_t wide[kWidePathSize];
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), wide, kWidePathSize);
    if (length == 0 || length >= kWidePathSize) {
        if (size > 0) path[0] = '\0';
        return false;
    }
    return Utf8PathOf(wide, path, size);
}

bool FullPathOf(const char *path, char *full, size_t size) {
    wchar_t wide[kWidePathSize];
    wchar_t whole[kWidePathSize];
    if (size > 0) full[0] = '\0';
    if (!WidePathOf(path, wide, kWidePathSize)) return false;
    const DWORD length = GetFullPathNameW(wide, kWidePathSize, whole, NULL);
    return length != 0 && length < kWidePathSize && Utf8PathOf(whole, full, size);
}

bool Utf8FromAnsi(const char *ansi, size_t length, char *text, size_t size, size_t *written) {
    *written = 0;
    if (size == 0) return false;
    text[0] = '\0';
    if (length == 0) return true;
    wchar_t wide[kWidePathSize * 2];
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi, static_cast<int>(length), wide, kWidePathSize * 2);
    if (units <= 0) return false;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, units, text, static_cast<int>(size - 1), NULL, NULL);
    if (bytes <= 0) return false;
    text[bytes] = '\0';
    *written = static_cast<size_t>(bytes);
    return true;
}
