#include "foundation/system_folders.h"

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

namespace {

class SystemFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mRoot.Path().empty());
        ASSERT_TRUE(MakeTestFolder(mRoot / "home"));
        ASSERT_TRUE(MakeTestFolder(mRoot / "config"));
        mHome = mRoot / "home";
    }

    cTempFolder mRoot;
    std::string mHome;
};

TEST_F(SystemFoldersTest, AppDataAndUserDataFollowTheXdgVariables) {
    cScopedEnv home("HOME", mHome);
    struct cCase {
        std::optional<std::string> configHome;
        std::optional<std::string> dataHome;
        std::string appData;
        std::string userData;
    };
    const std::vector<cCase> cases = {
        {"/x/cfg", "/x/data", "/x/cfg/", "/x/data"},
        {"/x/cfg/", "/x/data/", "/x/cfg/", "/x/data"},
        {std::nullopt, std::nullopt, mHome + "/.config/", mHome + "/.local/share"},
        {"", "", mHome + "/.config/", mHome + "/.local/share"},
        {"relative/cfg", "relative/data", mHome + "/.config/", mHome + "/.local/share"}, // relative values ignored
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.appData);
        cScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        cScopedEnv data("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(Narrow(GetAppDataFolder()), c.appData);
        EXPECT_EQ(Narrow(GetUserDataFolder()), c.userData);
    }
}

TEST_F(SystemFoldersTest, DocumentsComeFromTheUserDirsFile) {
    cScopedEnv home("HOME", mHome);
    cScopedEnv config("XDG_CONFIG_HOME", mRoot / "config");
    const std::string file = mRoot / "config/user-dirs.dirs";
    struct cCase {
        std::optional<std::string> userDirs; // no file when absent
        bool documentsFolderExists;
        std::string documents;
    };
    const std::vector<cCase> cases = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", false, mHome + "/Docs"},
        {"# written by xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/srv/papers/\"\n", false,
         "/srv/papers"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", false, mHome + "/My \"Docs\""},
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", false, mHome},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", true, mHome + "/Documents"},
        {std::nullopt, true, mHome + "/Documents"},
        {std::nullopt, false, mHome},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.documents);
        unlink(file.c_str());
        rmdir((mHome + "/Documents").c_str());
        if (c.userDirs) {
            ASSERT_TRUE(WriteTestFile(file, *c.userDirs));
        }
        if (c.documentsFolderExists) {
            ASSERT_TRUE(MakeTestFolder(mHome + "/Documents"));
        }
        EXPECT_EQ(Narrow(GetDocumentsFolder()), c.documents);
        EXPECT_EQ(std::string(cFilePath(kSpecialFolderDocuments).GetNarrowText()), c.documents);
    }
}

TEST_F(SystemFoldersTest, TempFolderIsAnExistingTmpdirElseTmp) {
    struct cCase {
        std::optional<std::string> tmpdir;
        std::string temp;
    };
    const std::vector<cCase> cases = {
        {mRoot.Path(), mRoot.Path() + "/"},
        {mRoot.Path() + "/", mRoot.Path() + "/"},
        {mRoot / "not-there", "/tmp/"},
        {"relative", "/tmp/"},
        {std::nullopt, "/tmp/"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.temp);
        cScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(Narrow(GetTempFolder()), c.temp);
    }
}

TEST(SystemFolders, ProgramFolderHoldsTheRunningProgram) {
    const cFilePath folder = GetProgramFolder();
    EXPECT_EQ(folder.GetFileSystem(), GetOSFileSystem());
    EXPECT_TRUE(folder.IsDirectory());
    EXPECT_TRUE(cFilePath::Combine(folder, u"foundation_tests").IsFile());
}

// The absolute name of a library this process has loaded already.
std::string LoadedLibraryPath(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return std::string();
    }
    link_map* map = nullptr;
    std::string path;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) {
        path = map->l_name;
    }
    dlclose(handle);
    return path;
}

TEST(SystemFolders, LibrariesLoadByAbsolutePathOnly) {
    const std::string libm = LoadedLibraryPath("libm.so.6");
    ASSERT_FALSE(libm.empty());
    ASSERT_EQ(libm[0], '/');
    void* handle = PathOf(libm).LoadLibrary();
    ASSERT_NE(handle, nullptr);
    void* cosine = GetLibraryFunction(handle, "cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(cosine)(0.0), 1.0);
    EXPECT_EQ(GetLibraryFunction(handle, "no_such_function_here"), nullptr);
    EXPECT_TRUE(FreeLibraryModule(handle));
    EXPECT_FALSE(FreeLibraryModule(nullptr));

    // A name the loader would search for is refused.
    EXPECT_EQ(nPlatform::OpenSharedLibrary("libm.so.6"), nullptr);

    cTempFolder folder;
    ASSERT_TRUE(WriteTestFile(folder / "not-a-library.so", "plain text"));
    EXPECT_EQ(PathOf(folder / "not-a-library.so").LoadLibrary(), nullptr);
    EXPECT_EQ(PathOf(folder / "missing.so").LoadLibrary(), nullptr);
}

} // namespace
