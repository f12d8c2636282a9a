// The Form between its two event worlds: the calls components make on it (Invoke), the
// engine events it fires by name, the component events it fires to its sinks, and its
// side of the engine's notifications.
#include "FormImpl.h"
#include "FormFlags.h"
#include "FormContainerObject.h"
#include <cstring>
#include <string>
#include <vector>
#include "kv/Attribute.h"
#include "kv/Collection.h"
#include "kv/KvFactory.h"
#include "kv/Language.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "DescriptionValues.h"
#include "FormLibrary.h"
#include "FormStrings.h"
#include "Workbench.h"

namespace formcomp {
namespace {

// Carries calls and events between the component world and the engine. Invoke sorts incoming
// calls, first by two event ids and then by kind, into methods and properties; InvokeMethod serves
// the built-in numbers and hands higher ones to script procedures. Outgoing form events are looked
// up by name in FireFormEvent, which needs a running or debugged form. Control events pass through
// OnControlEvent, which uses the type table to turn engine parameters into values that sinks can
// read. When the engine form closes, its handle is cleared before the sinks are told, and the
// control components go last.
struct EngineType {
    uint16_t engine;
    int32_t code;
};
// Event parameter types of the engine as component type codes. Currency (5) travels as
// a Double converted from its scaled integer; a type without a counterpart travels as
// None without a value, so no receiver reads more bytes than the parameter has.
constexpr uint16_t kEngineCurrency = 5;
constexpr EngineType kEventTypes[] = {{1, KvTypeShort}, {2, KvTypeLong}, {3, KvTypeSingle}, {4, KvTypeDouble},
                                      {kEngineCurrency, KvTypeDouble}, {6, KvTypeString}, {7, KvTypeLong},
                                      {20, KvTypeString}};

// A type missing from the table gives KvTypeNone, and so does the 0 that OnControlEvent
// substitutes when an event has no type list.
int32_t EventTypeCode(uint16_t engineType) {
    for (const EngineType& row : kEventTypes)
        if (row.engine == engineType) return row.code;
    return KvTypeNone;
}
}  // namespace

// The two event ids are tested before `kind`, so they are handled whatever kind comes with them.
KvStatus FormImpl::Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) {
    if (member == EventComponentClosing) {
        // The form drops its own connection to the closing component, using the id it also passed
        // as cookie. A null list or entry needs no work.
        if (auto* closing = params ? static_cast<KvComponent*>(params->GetAt(0)) : nullptr)
            closing->Disconnect(EventComponentClosing, this, EventComponentClosing);
        return KvOk;
    }
    if (member == EventHelpRequested) {
        HWND focus = ::GetFocus();
        // Help is answered only by the running form whose frame contains the keyboard focus, so
        // other open forms ignore the request.
        if (focus && frameWindow_ && IsChild(frameWindow_, focus) && runState_ == RunStateRunning) {
            TRFormAttrSet(engineInstance_, engineForm_, 23, VK_F1);
            SelectHelp(-1);
        }
        return KvOk;
    }
    switch (kind) {
    // In the design state a method call is accepted without running, and `result` is left
    // untouched.
    case 0: return runState_ == RunStateDesign ? KvOk : InvokeMethod(member, params, result);
    case 1: case 2: return InvokeFormProperty(member, kind, params, result);
    default: return KvOk;
    }
}

KvStatus FormImpl::InvokeMethod(int16_t member, KvPtrList* params, void* result) {
    switch (member) {
    case FormShow: {
        auto* modalFlag = params ? static_cast<const int16_t*>(params->GetAt(0)) : nullptr;
        // A missing or zero flag shows the form modeless, as does an automation host even when the
        // flag asks for modal.
        if (!modalFlag || *modalFlag == 0 || openMode_ == HostAutomation) return SetShowState(1);
        Form* caller = nullptr;
        KvComponent* language = nullptr;
        KvComponent* current = nullptr;
        KvComponent* implementation = nullptr;
        // Looks for the form whose script is current, to pass it as the caller. If a step fails,
        // the chain stops and ShowModal receives null.
        if (formManager_ && formManager_->GetLanguage(&language) == KvOk && language &&
            static_cast<Language*>(language)->GetCurrentObject(&current) == KvOk && current &&
            static_cast<Instance*>(current)->GetImplementation(&implementation) == KvOk)
            caller = static_cast<Form*>(implementation);
        ShowModal(caller);
        // Released only after ShowModal returns: `caller` borrows the reference in
        // `implementation` and must stay valid throughout the modal display.
        for (KvComponent* held : {implementation, current, language})
            if (held) held->Release();
        return KvOk;
    }
    case FormHide: return SetShowState(0);
    case FormMove: {
        if (!params || params->GetCount() < 4) return KvFail;
        int32_t values[4];
        // All four entries are checked and copied before the window moves, so a null one leaves it
        // in place. The values 10, 20, 300, 200 mean left 10, top 20, width 300, height 200.
        for (int16_t i = 0; i < 4; ++i) {
            auto* value = static_cast<const int32_t*>(params->GetAt(i));
            if (!value) return KvFail;
            values[i] = *value;
        }
        if (frame_) MoveWindow(frame_->GetWindow(), values[0], values[1], values[2], values[3], TRUE);
        return KvOk;
    }
    case FormRefresh: case FormSetFocus: return KvOk;
    case FormGetProperty: return InvokeGetProperty(params, result);
    case FormSetProperty: return InvokeSetProperty(params);
    default: return member >= FormFirstScriptMethod ? CallScriptEventProc(member, params, result) : KvFail;
    }
}

// KvOk means the form was able to fire, not that the event exists: a name without a match,
// compared regardless of case, also ends in KvOk.
KvStatus FormImpl::FireFormEvent(const char* eventName) {
    if ((runState_ != RunStateRunning && runState_ != RunStateDebug) || !eventName) return KvFail;
    if (!formControl_ || !TRGetControlModel32(formControl_)) return KvFail;
    UINT count = IOBJGetEventCount(formControl_);
    for (UINT index = 0; index < count; ++index) {
        const char* name = IOBJGetEventName(formControl_, index);
        if (name && lstrcmpiA(name, eventName) == 0) {
            TRFireEvent(formControl_, index, nullptr);
            break;
        }
    }
    return KvOk;
}

void FormImpl::FireUnload() {
    if (unloadFired_ || !engineForm_) return;
    // The flag is set on success alone, so an attempt made while the form is not running does not
    // use up the event.
    if (FireFormEvent(Vocabulary(Word::Unload)) == KvOk) unloadFired_ = 1;
}

KvStatus FormImpl::FireLoadAndPostActivate() {
    KvStatus status = FireFormEvent(Vocabulary(Word::Load));
    // Posted, not sent, so Activate waits until Load has finished and the frame's messages are
    // processed. The message carries a bare pointer, so the text must outlive this call; a local
    // buffer would not do.
    if (status == KvOk && frame_)
        PostMessageA(frame_->GetWindow(), FrameFireEvent, 0, reinterpret_cast<LPARAM>(Vocabulary(Word::Activate)));
    return status;
}

KvStatus FormImpl::NotifyMinimized() {
    FireEvent(EventFormMinimized, nullptr);
    return KvOk;
}

// In the development host the sinks can keep the form open by answering anything but KvOk. The
// caller gets KvOk either way. The second parameter is the number 1 stored in the pointer itself,
// not an address.
KvStatus FormImpl::RequestUnload() {
    KvPtrList params;
    params.Add(this);
    params.Add(reinterpret_cast<void*>(intptr_t(1)));
    KvStatus status = openMode_ == HostWorkbench ? FireEvent(EventFormHidden, &params) : KvOk;
    if (status == KvOk) CloseEngineForm(openMode_ == HostWorkbench ? 0 : 1);
    return KvOk;
}

KvStatus FormImpl::OnEngineFormClosing() {
    // A sink may drop the last outside reference during the closing event. This one keeps the
    // members valid until the final Release, after which nothing may touch them.
    AddRef();
    RevokeSurfaceDrop();
    // Cleared before the event fires, so a sink that calls back finds no engine form; FireUnload,
    // for one, then returns at once.
    engineForm_ = 0;
    KvPtrList params;
    params.Add(this);
    FireEvent(EventComponentClosing, &params);
    SetWorkbenchButton(6, 0);
    engineFormDeleted_ = 1;
    if (containerObject_) containerObject_->ForbidShow();
    DropAllControlComponents();
    Release();
    return KvOk;
}

KvStatus FormImpl::SetModified(int16_t flag) {
    modified_ = flag;
    SetFlag(FlagModified, flag);
    return KvOk;
}

int FormImpl::MessageBox(const char* text, const char* caption, UINT style) {
    return ShowMessageText(text, caption, style);
}

// KvFail means no message was shown, either because the setting could not be read or because it
// suppresses messages.
KvStatus FormImpl::ReportOleControlError(const char* text) {
    int32_t suppressed = 0;
    if (!ReadNumber(description_, Vocabulary(Word::SuppressMessages), &suppressed)) return KvFail;
    // Only the low 16 bits count: -1 suppresses the message, while 65536 becomes 0 and lets it
    // through.
    if (int16_t(suppressed) != 0) return KvFail;
    ShowMessageText(text, LibraryString(IdsOleControlError), MB_OK);
    return KvOk;
}

// Returns 1 when editing may go on. Without a description the source counts as absent and the user
// is asked. Yes ends the asking for this form; No leaves the question for the next attempt.
int FormImpl::ConfirmScriptEdit() {
    int16_t hasSource = 0;
    if (description_) description_->TestFlag(FlagHasSource, &hasSource);
    if (hasSource || !askBeforeScriptEdit_) return 1;
    if (ShowFormMessage(IdsSourceStripped, IdsKvMessage, MB_YESNO) != IDYES) return 0;
    askBeforeScriptEdit_ = 0;
    return 1;
}

// Outside the development host every control event also reaches the form's sinks as
// {control name, event name, then (type code, value) per parameter}.
void FormImpl::OnControlEvent(HCTL control, UINT eventIndex, void** parameters) {
    if (openMode_ == HostWorkbench) return;
    KvPtrList params;
    // Holds 51 characters and the terminator; longer names are cut. The list points into this
    // local buffer, so sinks must copy the name to keep it.
    char name[52] = "";
    if (const char* controlName = IOBJGetName(control)) lstrcpynA(name, controlName, sizeof name);
    params.Add(name);
    const EVENTINFO* event = TRGetControlModel32(control) ? IOBJGetEvent(control, eventIndex) : nullptr;
    params.Add(event ? const_cast<char*>(event->name) : nullptr);
    if (event) lastEventName_ = event->name;
    KvPtrList strings;
    // Sized for all parameters in advance, because the list receives addresses of its elements and
    // growing the vector would invalidate them.
    std::vector<double> currencies(event && parameters ? event->parameterCount : 0);
    if (event && parameters) {
        UINT count = event->parameterCount;
        for (UINT i = 0; i < count; ++i) {
            uint16_t engineType = event->parameterTypes ? event->parameterTypes[i] : 0;
            int32_t code = EventTypeCode(engineType);
            params.Add(reinterpret_cast<void*>(intptr_t(code)));
            // The engine's array runs backwards: with three parameters, the first is read from
            // index 2 and the last from index 0.
            void* address = parameters[count - 1 - i];
            if (code == KvTypeNone) {
                // The null still fills the value's place, so the pairs after it stay aligned.
                params.Add(nullptr);
                continue;
            }
            if (engineType == kEngineCurrency && address) {
                int64_t scaled = 0;
                memcpy(&scaled, address, sizeof scaled);
                // Currency counts ten-thousandths: 123450 becomes 12.345.
                currencies[i] = double(scaled) / 10000.0;
                address = &currencies[i];
            }
            if (code != KvTypeString) {
                params.Add(address);
                continue;
            }
            // A text parameter is the control's counted string handle itself.
            KvObject* text = nullptr;
            if (GetFactory()) GetFactory()->CreateComponent("String", &text);
            UINT length = 0;
            const char* chars = address ? TRDerefHlstrLen(static_cast<HLSTR>(address), &length) : nullptr;
            // `length` bounds the read from the engine's string, but the copy passed on ends at
            // the first zero byte. A null address gives empty text.
            if (text) static_cast<StringValue*>(text)->SetText(std::string(chars ? chars : "", chars ? length : 0).c_str());
            params.Add(text);
            if (text) strings.Add(text);
        }
    }
    FireEvent(EventControlEvent, &params);
    // The strings live just for the event, so a sink that keeps one needs its own reference.
    for (int16_t i = 0; i < strings.GetCount(); ++i) static_cast<KvObject*>(strings.GetAt(i))->Release();
}

}  // namespace formcomp
