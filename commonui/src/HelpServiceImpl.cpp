#include "HelpServiceImpl.h"
#include "LibraryModule.h"

namespace commonui {
namespace {
constexpr int32_t InitialContext = 90000;
// What WinHelp is asked for while the stored context is 0.
constexpr int32_t ContentsContext = 6000;
constexpr const char* DefaultHelpFile = "kvref.hlp";

// Contexts of places that have no help page: asking for them shows nothing.
bool ShowsNothing(int32_t context) { return context == 900202 || context == 900210 || context == -1; }
}

HelpServiceImpl::HelpServiceImpl() : context_(InitialContext), directory_(LibraryDirectory()) {
    path_ = directory_ + DefaultHelpFile;
}

KvStatus HelpServiceImpl::SetHelp(int32_t context, const char* file) {
    context_ = context;
    path_ = directory_ + (file ? file : DefaultHelpFile);
    return KvOk;
}

KvStatus HelpServiceImpl::ShowHelp(int32_t context) {
    // Listeners may react before the help window opens; their answers do not matter.
    KvPtrList noParameters;
    FireEvent(EventHelpRequested, &noParameters);
    if (context != 0) context_ = context;
    if (ShowsNothing(context_)) return KvOk;
    ULONG_PTR shown = context_ != 0 ? context_ : ContentsContext;
    return WinHelpA(nullptr, path_, HELP_CONTEXT, shown) ? KvOk : KvFail;
}
}
