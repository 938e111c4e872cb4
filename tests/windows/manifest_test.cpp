// The application manifest in both programs, read back as the system reads it: the loader's own
// activation-context parser must find the DPI settings in their namespaces, and nothing in it may
// ask for an execution level (which would end the per-user keeping of FLOXA.INI's writes to the
// Windows folder) or bring in a common-controls version the programs do not use.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Program {
    const char* name;
    std::string path;  // by its Unix path, which Wine reaches through drive Z:
};

const Program kPrograms[] = {{"flxwin.exe", std::string("Z:") + FLXWIN_PATH},
                             {"FLXSCRS.SCR", std::string("Z:") + FLXSCRS_PATH}};

constexpr wchar_t kSettings2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr wchar_t kSettings2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

BOOL CALLBACK NoteManifest(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR found) {
    auto* list = reinterpret_cast<std::vector<std::string>*>(found);
    if (!IS_INTRESOURCE(name) || reinterpret_cast<ULONG_PTR>(name) != 1) {
        list->push_back("(a manifest that is not resource 1)");
        return TRUE;
    }
    HRSRC resource = FindResourceA(module, name, type);
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    list->push_back(text != nullptr ? std::string(text, SizeofResource(module, resource)) : std::string());
    return TRUE;
}

// Every manifest resource of the program, as text.
std::vector<std::string> Manifests(const std::string& path) {
    std::vector<std::string> found;
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return found;
    EnumResourceNamesA(module, MAKEINTRESOURCEA(24), NoteManifest, reinterpret_cast<LONG_PTR>(&found));
    FreeLibrary(module);
    return found;
}

// A setting of the program's activation context, as the loader would see it; empty when absent.
std::wstring Setting(HANDLE context, const wchar_t* space, const wchar_t* name) {
    wchar_t value[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, space, name, value, 128, &written)) return L"";
    return value;
}

TEST(Manifest, BothProgramsCarryOneManifestAsResourceOneWithoutAnExecutionLevel) {
    for (const Program& p : kPrograms) {
        const std::vector<std::string> manifests = Manifests(p.path);
        ASSERT_EQ(manifests.size(), 1u) << p.name;
        const std::string& text = manifests[0];
        EXPECT_NE(text.find("<assembly"), std::string::npos) << p.name << ":\n" << text;
        for (const char* absent : {"trustInfo", "requestedExecutionLevel", "requestedPrivileges", "Common-Controls",
                                   "dependentAssembly"}) {
            EXPECT_EQ(text.find(absent), std::string::npos) << p.name << " has " << absent;
        }
    }
}

TEST(Manifest, TheSystemsParserReadsPerMonitorDpiAwareness) {
    for (const Program& p : kPrograms) {
        const std::wstring source = Wide(p.path);
        ACTCTXW request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = source.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        HANDLE context = CreateActCtxW(&request);
        ASSERT_NE(context, INVALID_HANDLE_VALUE) << p.name << ": error " << GetLastError();
        // Windows before 10 1607 reads dpiAware; later ones dpiAwareness, each in its own namespace.
        EXPECT_EQ(Setting(context, kSettings2005, L"dpiAware"), L"true/pm") << p.name;
        EXPECT_EQ(Setting(context, kSettings2016, L"dpiAwareness"), L"PerMonitorV2,PerMonitor") << p.name;
        // In the wrong namespace the settings are not there: the namespaces above are what counts.
        EXPECT_EQ(Setting(context, kSettings2016, L"dpiAware"), L"") << p.name;
        EXPECT_EQ(Setting(context, kSettings2005, L"dpiAwareness"), L"") << p.name;
        ReleaseActCtx(context);
    }
}

}  // namespace
