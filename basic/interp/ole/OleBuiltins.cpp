// CreateObject and GetObject as Basic built-ins, and the engine's exports of the same
// operations for hosts.
#include <string>
#include "BuiltinEntries.h"
#include "BuiltinSupport.h"
#include "Context.h"
#include "Instance.h"
#include "OleLibrary.h"
#include "OleObjects.h"

namespace {

// An error the OLE code stored in the context is raised in the calling Basic code.
void RaiseStoredError(zelContext* context) {
    if (context->code == 0) return;
    std::string text = context->text;
    uint16_t code = context->ReadCode(true);
    context->text[0] = 0;
    if (text.empty()) RaiseError(context, static_cast<int16_t>(code));
    else RaiseErrorWithText(context, static_cast<int16_t>(code), text.c_str());
}

Var* ObjectResult(Var* result, Ctx* context, IDispatch* object) {
    VariantResult(result, 0);
    if (object) *result = ole::ObjectVariant(*ole::StateOf(context), object);
    RaiseStoredError(context);
    return result;
}

std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

Var* CreateObjectBuiltin(Var* result, Ctx* context, Str* progId) {
    return ObjectResult(result, context, ole::CreateOleObject(context, std::string(TextOf(progId))));
}

Var* GetObjectBuiltin(Var* result, Ctx* context, Str* path, Str* progId) {
    return ObjectResult(result, context,
                        ole::GetOleObject(context, std::string(TextOf(path)), std::string(TextOf(progId))));
}

extern "C" {

int16_t ZelOleIsEnabled(ZEL_INSTANCE instance) {
    return instance && InstanceOf(instance)->ole ? 1 : 0;
}

IDispatch* ZelOleCreateObject(const char* progId, ZEL_CONTEXT context) {
    return ole::CreateOleObject(context, Text(progId));
}

IDispatch* ZelOleGetObject2p(const char* path, const char* progId, ZEL_CONTEXT context) {
    return ole::GetOleObject(context, Text(path), Text(progId));
}

}  // extern "C"
