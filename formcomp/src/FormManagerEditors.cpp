// The FormManager's form editors: one made for a form opened inside another form, and
// the run and debug of the form an editor edits.
#include "FormManagerImpl.h"
#include "FormEditorImpl.h"
#include "kv/KvFactory.h"

namespace formcomp {
namespace {

// The Form an editor of this library edits, with one reference; null for no editor.
Form* FormOfEditor(KvComponent* editor) {
    Form* form = nullptr;
    if (editor) static_cast<FormEditor*>(editor)->GetForm(&form);
    return form;
}

}  // namespace

// The new editor is announced with {editor, a, b}; a sink that wants it keeps a reference.
KvStatus FormManagerImpl::CreateFormEditor(Form* form, intptr_t a, intptr_t b) {
    KvObject* object = nullptr;
    if (!form || !GetFactory() || GetFactory()->CreateComponent("FormEditor", &object) != KvOk || !object) return KvFail;
    auto* editor = static_cast<FormEditorImpl*>(object);   // this library's own class
    editor->Edit(form);
    KvPtrList params;
    params.Add(editor);
    params.Add(reinterpret_cast<void*>(a));
    params.Add(reinterpret_cast<void*>(b));
    FireEvent(EventDesignActivated, &params);
    editor->Release();
    return KvOk;
}

KvStatus FormManagerImpl::RunEditorForm(KvComponent* editor) {
    Form* form = FormOfEditor(editor);
    if (!form) return KvFail;
    KvStatus status = RunForm(form);
    form->Release();
    return status;
}

KvStatus FormManagerImpl::DebugEditorForm(KvComponent* editor) {
    Form* form = FormOfEditor(editor);
    KvStatus status = DebugForm(form);
    if (form) form->Release();
    return status;
}

}  // namespace formcomp
