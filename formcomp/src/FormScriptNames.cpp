// The names of a form's script: the Language binds each name the form's module declares
// (the form itself and its controls) to the script object that stands for it, and gives
// the script class the form's module is compiled under.
#include "FormImpl.h"
#include "kv/Language.h"

namespace formcomp {

// 0 when bound (the object in *object, its class word in *classWord when asked for),
// 1 when not; 0 without a Language, as nothing can be bound then.
LPARAM FormImpl::BindScriptName(const char* name, void** object, UINT_PTR* classWord) {
    KvComponent* language = nullptr;
    if (!formManager_ || formManager_->GetLanguage(&language) != KvOk || !language) return 0;
    const char* formName = name_;
    // The form's own name is bound at the top; every other name inside the form.
    const char* scope = name && formName && lstrcmpiA(name, formName) != 0 ? formName : nullptr;
    void* found = nullptr;
    int32_t classType = 0;
    KvStatus status = name ? static_cast<Language*>(language)->BindObject(name, scope, &found, &classType) : KvFail;
    language->Release();
    if (status != KvOk || !found) return 1;
    if (object) *object = found;
    if (classWord) *classWord = UINT_PTR(uint32_t(classType));
    return 0;
}

void FormImpl::GetScriptClass(UINT_PTR* out) {
    KvComponent* language = nullptr;
    if (!out || !formManager_ || formManager_->GetLanguage(&language) != KvOk || !language) return;
    int32_t classType = 0;
    if (static_cast<Language*>(language)->GetClassIdByName(&classType, name_) == KvOk) *out = UINT_PTR(uint32_t(classType));
    language->Release();
}

}  // namespace formcomp
