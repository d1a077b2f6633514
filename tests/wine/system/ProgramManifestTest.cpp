// The programs' application manifests as the system reads them: the
// resource is where the loader looks, the system's own parser makes an
// activation context of it, and that context carries the run level, the DPI
// awareness, the supported systems and the common controls of version 6.
// Usage: program_manifest_test PROGRAM.exe... (Windows paths)
#include "win32/SystemLibraries.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Filled by main from the command line before RUN_ALL_TESTS, so every test reads the same program
// paths. It stays empty when none were given, and ProgramsAreGiven reports that.
std::vector<std::wstring> programs;

// Owns an activation context that the system builds from resource 1 of a program. The handle stays
// INVALID_HANDLE_VALUE when CreateActCtxW refuses the manifest, and the destructor releases only a
// context that was actually made.
struct Context {
    HANDLE handle = INVALID_HANDLE_VALUE;
    explicit Context(const std::wstring& program) {
        ACTCTXW request{};
        request.cbSize = sizeof(request);
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = program.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        handle = CreateActCtxW(&request);
    }
    ~Context() {
        if (handle != INVALID_HANDLE_VALUE) ReleaseActCtx(handle);
    }
    // Reads one setting of the given XML namespace through the context. A failed query, such as a
    // setting the manifest lacks, returns "(none)" so that the comparison prints a readable
    // mismatch.
    std::wstring setting(const wchar_t* space, const wchar_t* name) const {
        wchar_t value[128] = {};
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, handle, space, name, value, 128, &written)) return L"(none)";
        return value;
    }
};

// Turns each UTF-16 unit into one char, for trace labels and failure messages only.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Fails outright when the command line did not name exactly three programs, since the loops of the
// other tests would pass without checking anything on an empty list.
TEST(ProgramManifestTest, ProgramsAreGiven) { ASSERT_EQ(programs.size(), 3u); }

TEST(ProgramManifestTest, ResourceOneOfTypeManifestHoldsTheLevelAsTheResourceWriterFindsIt) {
    for (const auto& program : programs) {
        SCOPED_TRACE(narrow(program));
        // Mapped as a data file and image resource, the program is not run, yet FindResourceW
        // reads the same resource (type 24, name 1) that the loader reads for the manifest.
        HMODULE file = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(file, nullptr);
        HRSRC found = FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        ASSERT_NE(found, nullptr);
        // The resource bytes carry no terminating NUL, so the string takes its length from
        // SizeofResource.
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(file, found)));
        const std::string text(bytes, SizeofResource(file, found));
        const auto at = text.find("level=\"asInvoker\"");
        EXPECT_NE(at, std::string::npos);
        // Searching again past the first hit makes sure the run level appears exactly once in the
        // manifest.
        EXPECT_EQ(text.find("level=\"asInvoker\"", at + 1), std::string::npos);
        FreeLibrary(file);
    }
}

TEST(ProgramManifestTest, TheSystemReadsTheSettings) {
    for (const auto& program : programs) {
        SCOPED_TRACE(narrow(program));
        Context context(program);
        // GetLastError is streamed so that a refused manifest reports the parser's own error code.
        ASSERT_NE(context.handle, INVALID_HANDLE_VALUE) << "the system's parser refused it: " << GetLastError();
        EXPECT_EQ(context.setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
                  L"PerMonitorV2,PerMonitor");
        EXPECT_EQ(context.setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");

        ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
        ASSERT_TRUE(QueryActCtxW(0, context.handle, nullptr, RunlevelInformationInActivationContext, &level,
                                 sizeof(level), nullptr));
        EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
        EXPECT_EQ(level.UiAccess, 0u);

        // The elements carry the highest version tested since Windows 10
        // (32 bytes each, after a count padded to 8); systems before it
        // give 20 bytes each after the count.
        alignas(8) unsigned char compatibility[512] = {};
        SIZE_T written = 0;
        // written receives the number of bytes the system filled in, which is what tells the two
        // element layouts apart below.
        ASSERT_TRUE(QueryActCtxW(0, context.handle, nullptr, CompatibilityInformationInActivationContext,
                                 compatibility, sizeof(compatibility), &written));
        DWORD count = 0;
        std::memcpy(&count, compatibility, sizeof(count));
        ASSERT_GT(count, 0u);
        // With four elements, the newer layout fills 8 + 4 * 32 = 136 bytes and the older one 4 +
        // 4 * 20 = 84. A written of 84 therefore picks offset 4 and stride 20.
        const std::size_t first = written >= 8 + count * 32 ? 8 : 4;
        const std::size_t size = first == 8 ? 32 : 20;
        // Windows 7, 8, 8.1 and 10/11, by their first field.
        std::vector<unsigned long> systems;
        // Stops at the buffer's end even if count claims more elements. Only Id and Type are read,
        // and both lie in the first 20 bytes of either layout.
        for (DWORD i = 0; i < count && first + (i + 1) * size <= sizeof(compatibility); ++i) {
            COMPATIBILITY_CONTEXT_ELEMENT element;
            std::memcpy(&element, compatibility + first + i * size, sizeof(element));
            if (element.Type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) systems.push_back(element.Id.Data1);
        }
        EXPECT_EQ(systems, (std::vector<unsigned long>{0x35138b9a, 0x4a2f28e3, 0x1f676c76, 0x8e0f7a12}));
    }
}

TEST(ProgramManifestTest, TheCommonControlsComeFromTheSystemsVersion6Assembly) {
    for (const auto& program : programs) {
        SCOPED_TRACE(narrow(program));
        Context context(program);
        ASSERT_NE(context.handle, INVALID_HANDLE_VALUE);
        ULONG_PTR cookie = 0;
        // The context is activated before the common controls load so that the loader resolves
        // them through the manifest's dependency. It is deactivated with the same cookie once the
        // module path has been read.
        ASSERT_TRUE(ActivateActCtx(context.handle, &cookie));
        HMODULE controls = win32::LoadCommonControls();
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(controls, path, MAX_PATH);
        DeactivateActCtx(0, cookie);
        std::wstring lower(path);
        // Lowercased so that the substring checks below do not depend on how the side-by-side
        // folder's name is cased.
        CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
        EXPECT_NE(lower.find(L"\\winsxs\\"), std::wstring::npos) << narrow(path);
        EXPECT_NE(lower.find(L"common-controls_6595b64144ccf1df_6.0."), std::wstring::npos) << narrow(path);
        FreeLibrary(controls);
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argv, so the remaining arguments are
    // program paths. Each byte becomes one wide unit, which keeps ASCII paths intact.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        programs.emplace_back(arg.begin(), arg.end());
    }
    return RUN_ALL_TESTS();
}
