// A test with a kit of its own: a copy of the DLL in a folder of the
// scratch directory, where the test writes the Sevrinport.ini that copy
// reads. The DLL beside the tests, which every other test loads, never has
// a settings file.
#ifndef SEVRINPORT_TESTS_WINE_SUPPORT_SETTINGS_KIT_H
#define SEVRINPORT_TESTS_WINE_SUPPORT_SETTINGS_KIT_H

#include "sevrinport_fixture.h"

#include <string>

class SettingsKitTest : public SevrinportTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The whole settings file beside the copy.
    void WriteSettings(const std::string &text);

    std::string kit_;
};

#endif
