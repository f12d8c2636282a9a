// regsvr32 of Wine on KVOLE.dll, checked with Wine's reg: exactly the keys of the object
// table, the same after a second registration, all gone after unregistration, and the
// type library loadable from the registry.
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>
#include <vector>
#include "DispatchHelpers.h"

namespace {
using namespace kvoletest;

const char* const topKeys[] = {
    "CLSID\\{7B695471-6D98-428C-8B5C-B51479180043}", "CLSID\\{E7240E70-321B-4986-BF31-CCD6E5B7E913}",
    "CLSID\\{E7240E74-321B-4986-BF31-CCD6E5B7E913}", "CLSID\\{E7240E76-321B-4986-BF31-CCD6E5B7E913}",
    "CLSID\\{E7240E75-321B-4986-BF31-CCD6E5B7E913}", "CLSID\\{54D02300-2958-40B4-8F5F-3989F6C9F400}",
    "Elvane.Component", "Elvane.Component.1", "Elvane.Autoobject", "Elvane.Autoobject.1",
    "Interface\\{E7240E71-321B-4986-BF31-CCD6E5B7E913}",
};

// Every key below the top keys as "key" and every value as "key [name] = data", read by
// `reg query /s`; missing top keys add nothing.
std::set<std::string> RegistryLines() {
    // One reg process per top key, all at once: each start costs most of a second.
    std::vector<ProcessResult> queries(std::size(topKeys));
    std::vector<std::thread> running;
    for (size_t i = 0; i < std::size(topKeys); ++i)
        running.emplace_back([&queries, i] {
            queries[i] = RunProcess(std::string("reg.exe query \"HKCR\\") + topKeys[i] + "\" /s");
        });
    for (std::thread& t : running) t.join();
    std::set<std::string> lines;
    for (const ProcessResult& query : queries) {
        std::istringstream in(query.output);
        std::string line, key;
        const std::string root = "HKEY_CLASSES_ROOT\\";
        while (std::getline(in, line)) {
            if (line.rfind(root, 0) == 0) {
                key = line.substr(root.size());
                lines.insert(key);
            } else if (line.rfind("    ", 0) == 0 && !key.empty()) {
                std::string rest = line.substr(4);
                size_t type = rest.find("    REG_SZ    ");
                lines.insert(key + " [" + rest.substr(0, type) + "] = " +
                             (type == std::string::npos ? rest : rest.substr(type + 14)));
            }
        }
    }
    return lines;
}

std::set<std::string> ExpectedLines() {
    const std::string path = ServerFolder::Get().Server();
    std::set<std::string> lines;
    auto add = [&](const std::string& key, const char* value) {
        lines.insert(key);
        if (value) lines.insert(key + " [(Default)] = " + value);
    };
    auto automation = [&](const std::string& clsid, const char* name, const char* progId) {
        std::string classKey = "CLSID\\" + clsid;
        add(classKey, name);
        add(classKey + "\\InprocServer32", path.c_str());
        add(classKey + "\\VersionIndependentProgID", progId);
        add(classKey + "\\ProgID", (std::string(progId) + ".1").c_str());
        add(classKey + "\\TypeLib", "{E7240E73-321B-4986-BF31-CCD6E5B7E913}");
    };
    auto control = [&](const std::string& clsid) {
        std::string classKey = "CLSID\\" + clsid;
        automation(clsid, "Elvane Component", "Elvane.Component");
        add(classKey + "\\Control", nullptr);
        add(classKey + "\\MiscStatus", "0");
        add(classKey + "\\MiscStatus\\1", "131473");
        add(classKey + "\\ToolboxBitmap32", (path + ", 1").c_str());
        add(classKey + "\\Version", "1.5");
    };
    auto progIds = [&](const std::string& name, const char* clsid) {
        add("Elvane." + name, ("Elvane " + name).c_str());
        add("Elvane." + name + "\\CLSID", clsid);
        add("Elvane." + name + "\\CurVer", ("Elvane." + name + ".1").c_str());
        add("Elvane." + name + ".1", ("Elvane " + name).c_str());
        add("Elvane." + name + ".1\\CLSID", clsid);
    };
    control("{7B695471-6D98-428C-8B5C-B51479180043}");
    add("CLSID\\{7B695471-6D98-428C-8B5C-B51479180043}\\Insertable", nullptr);
    control("{E7240E70-321B-4986-BF31-CCD6E5B7E913}");
    // The later control row writes the ProgIDs last, so they name its CLSID.
    progIds("Component", "{E7240E70-321B-4986-BF31-CCD6E5B7E913}");
    add("Elvane.Component.1\\Insertable", nullptr);
    for (auto [clsid, name] : {std::pair{"{E7240E74-321B-4986-BF31-CCD6E5B7E913}", "Elvane General Page"},
                               std::pair{"{E7240E76-321B-4986-BF31-CCD6E5B7E913}", "Elvane Attributes Page"},
                               std::pair{"{E7240E75-321B-4986-BF31-CCD6E5B7E913}", "Elvane Methods Page"}}) {
        add(std::string("CLSID\\") + clsid, name);
        add(std::string("CLSID\\") + clsid + "\\InprocServer32", path.c_str());
    }
    automation("{54D02300-2958-40B4-8F5F-3989F6C9F400}", "Elvane Autoobject", "Elvane.Autoobject");
    progIds("Autoobject", "{54D02300-2958-40B4-8F5F-3989F6C9F400}");
    return lines;
}

// The registered library's path, or "" when it is not registered.
std::string RegisteredTypeLibrary() {
    ITypeLib* library = nullptr;
    if (FAILED(LoadRegTypeLib(kvole::LIBID_KvOleObjects, 1, 0, 0x400, &library))) return "";
    ITypeInfo* info = nullptr;
    bool describesIKvOle = SUCCEEDED(library->GetTypeInfoOfGuid(kvole::IID_IKvOle, &info));
    if (info) info->Release();
    library->Release();
    BSTR path = nullptr;
    if (!describesIKvOle || FAILED(QueryPathOfRegTypeLib(kvole::LIBID_KvOleObjects, 1, 0, 0, &path))) return "";
    std::wstring wide(path, SysStringLen(path));
    SysFreeString(path);
    if (wide.rfind(L"\\\\?\\", 0) == 0) wide.erase(0, 4);
    return std::string(wide.begin(), wide.end());
}

TEST(Registration, Regsvr32WritesExactlyTheTableKeysAgainAndAgainAndRemovesThem) {
    ProcessResult first = Regsvr32();
    ASSERT_EQ(first.exitCode, 0u) << first.output;
    std::set<std::string> registered = RegistryLines();
    std::set<std::string> expected = ExpectedLines();
    // The interface key is the type library's (RegisterTypeLib writes it): only its presence counts.
    const std::string interfaceKey = "Interface\\{E7240E71-321B-4986-BF31-CCD6E5B7E913}";
    EXPECT_TRUE(registered.count(interfaceKey));
    std::erase_if(registered, [&](const std::string& line) { return line.rfind(interfaceKey, 0) == 0; });
    EXPECT_EQ(registered, expected);
    EXPECT_EQ(_stricmp(RegisteredTypeLibrary().c_str(), ServerFolder::Get().Server().c_str()), 0);

    ProcessResult second = Regsvr32();
    ASSERT_EQ(second.exitCode, 0u) << second.output;
    std::set<std::string> again = RegistryLines();
    std::erase_if(again, [&](const std::string& line) { return line.rfind(interfaceKey, 0) == 0; });
    EXPECT_EQ(again, expected) << "a second registration changes nothing";

    ProcessResult removed = Regsvr32(true);
    ASSERT_EQ(removed.exitCode, 0u) << removed.output;
    EXPECT_EQ(RegistryLines(), std::set<std::string>{});
    EXPECT_EQ(RegisteredTypeLibrary(), "");
}

}
