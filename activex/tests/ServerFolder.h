// The folder the tests run KVOLE from: the delivered libraries, the probe component
// library and a kv.ini whose class map names them, made once per test process (KVOLE
// keeps the loader it found beside itself for the life of the process). Child processes
// (regsvr32, reg, cscript) run with their output captured.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <iterator>
#include <string>
#include "ChildProcess.h"
#include "LoaderFixture.h"

namespace kvoletest {

class ServerFolder {
public:
    static ServerFolder& Get() {
        static ServerFolder folder;
        return folder;
    }
    std::string Path(const std::string& file) const { return folder_.Path(file); }
    std::string Server() const { return Path("KVOLE.dll"); }
    // The library loaded in this process from the folder (what COM loads too, once registered).
    HMODULE Module() {
        if (!module_) module_ = LoadLibraryA(Server().c_str());
        return module_;
    }
    template <class Function>
    Function* Entry(const char* name) {
        HMODULE module = Module();
        return module ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(Path(file), std::ios::binary) << text;
    }

private:
    ServerFolder()
        : folder_({"KVCORE.dll", "KVRES.dll", "kvcommui.dll", "KVTIMER.dll", "kvolevar.dll", "KVOLE.dll",
                   "KvOleProbe.dll", "KV.dll", "KvForm.dll", "KvLang.dll", "kvvb.dll", "KVDEPSTG.dll", "KVSTORE.dll",
                   "KVCNTRL.KVX", "kvtable.dll", "kvcolumn.dll", "kvzelvar.dll"}) {
        std::ifstream in(DEFAULT_INI_FIXTURE, std::ios::binary);
        std::string ini(std::istreambuf_iterator<char>(in), {});
        ini.insert(ini.find('\n') + 1, "OleProbe=KvOleProbe\r\nOleDiiProbe=KvOleProbe\r\n");
        folder_.WriteIni(ini);
    }
    LoaderFolder folder_;
    HMODULE module_ = nullptr;
};

// regsvr32 run silently on the folder's KVOLE.dll; /u unregisters.
inline ProcessResult Regsvr32(bool unregister = false) {
    return RunProcess(std::string("regsvr32.exe /s ") + (unregister ? "/u " : "") + "\"" +
                      ServerFolder::Get().Server() + "\"");
}

}
