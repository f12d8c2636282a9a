// A Language beside the form library, whose Form, Clipboard, picture and cursor classes
// it takes.
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include "ScriptTestSupport.h"

struct FormLibraryClasses : LanguageFixture {
    // The class sections name the libraries of "Form" and "Clipboard"; the development
    // host's preferences allow what scripts do.
    FormLibraryClasses() : LanguageFixture(Preferences(), HostWorkbench, {"KvForm.dll", "KV.dll", "kvvb.dll"}) {}
    static std::string Preferences() {
        std::ifstream in(DEFAULT_INI_FIXTURE, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        return text.substr(text.find("[prefs]"));
    }
};
