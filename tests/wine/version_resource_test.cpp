// The version resource read back the way Windows' own property pages do.
#include "support/sevrinport_fixture.h"

#include <vector>

class VersionResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = SevrinportBesideProgram();
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version resource in " << path;
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data_.data()));
    }

    // The value of a string entry, or NULL when there is none.
    const char *Entry(const char *name) {
        std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        void *value = NULL;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), key.c_str(), &value, &length)) return NULL;
        return length == 0 ? "" : static_cast<const char *>(value);
    }

    std::vector<char> data_;
};

TEST_F(VersionResourceTest, FixedInfoIsVersion4006OfADll) {
    VS_FIXEDFILEINFO *fixed = NULL;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00040000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000006u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00040000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000006u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileOS & 0xFFFFu, static_cast<DWORD>(VOS__WINDOWS32));
}

TEST_F(VersionResourceTest, OneStringTableInUsEnglishUnicode) {
    WORD *translation = NULL;
    UINT length = 0;
    ASSERT_TRUE(
        VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length));
    ASSERT_EQ(length, 4u) << "exactly one language and code page";
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

TEST_F(VersionResourceTest, StringEntries) {
    struct Expected {
        const char *name;
        const char *value;
    };
    const Expected fixed[] = {
        {"FileDescription", "Sevrinport DLL"},
        {"InternalName", "Sevrinport"},
        {"OriginalFilename", "Sevrinport.DLL"},
    };
    for (size_t i = 0; i < sizeof fixed / sizeof fixed[0]; ++i) {
        const char *value = Entry(fixed[i].name);
        ASSERT_NE(value, nullptr) << fixed[i].name;
        EXPECT_STREQ(value, fixed[i].value) << fixed[i].name;
    }
    // The project fills these with its own values.
    const char *filled[] = {"CompanyName", "ProductName", "LegalCopyright"};
    for (size_t i = 0; i < sizeof filled / sizeof filled[0]; ++i) {
        const char *value = Entry(filled[i]);
        ASSERT_NE(value, nullptr) << filled[i];
        EXPECT_STRNE(value, "") << filled[i];
    }
    // The rest stay empty where they are present at all.
    const char *empty[] = {"Comments", "LegalTrademarks", "PrivateBuild", "SpecialBuild"};
    for (size_t i = 0; i < sizeof empty / sizeof empty[0]; ++i) {
        const char *value = Entry(empty[i]);
        if (value != NULL) {
            EXPECT_STREQ(value, "") << empty[i];
        }
    }
    // The version texts, where present, say the same as the fixed info.
    const char *versions[] = {"FileVersion", "ProductVersion"};
    for (size_t i = 0; i < sizeof versions / sizeof versions[0]; ++i) {
        const char *value = Entry(versions[i]);
        if (value == NULL) continue;
        const std::string text = value;
        EXPECT_TRUE(text == "4, 0, 0, 6" || text == "4.0.0.6") << versions[i] << " is " << text;
    }
}
