// The interface of the "Instance" component class: the live object a host runs for a
// described component. It binds the description, an optional link and the
// implementation object made from the description's class text, and forwards the
// generic component operations and the visual protocol to that implementation.
#pragma once
#include "kv/KvComponent.h"

class KvFactory;

// What Instance::Attach binds; any other value builds the instance from a description.
enum InstanceAttachment : int16_t {
    AttachBuild = 0,
    AttachLink = 1,
    AttachDescription = 2,
};

// The host kind a host passes to Instance::Activate, which is also the kind a form is
// opened in and its FormManager's.
enum HostKind : int32_t {
    HostWorkbench = 0,     // the development host (design)
    HostFormInForm = 1,
    HostActiveX = 2,
    HostViewer = 3,        // the desktop viewer and the browser plug-in
    HostEngineOnly = 4,
    HostAutomation = 5,
    // A picture of the component: it is built as designed and drawn, and never runs, so
    // none of its procedures and no question of its scripts comes up.
    HostPicture = 6,
};

class Instance : public KvComponent {
public:
    virtual KvStatus Attach(KvComponent* component, int16_t what, KvFactory* factory) = 0;  // 27
    virtual KvStatus GetAttached(KvComponent** out, int16_t what) = 0;                       // 28
    virtual KvStatus GetImplementation(KvComponent** out) = 0;                               // 29
    // The parent is a window handle, pointer-wide.
    virtual KvStatus Activate(int32_t mode, intptr_t parent) = 0;                            // 30
    virtual KvStatus Deactivate() = 0;                                                       // 31
    virtual KvStatus SetParentWindow(HWND window) = 0;                                       // 32
    virtual KvStatus Hide() = 0;                                                             // 33
    virtual KvStatus Paint(HDC dc, const RECT* bounds) = 0;                                  // 34
    virtual KvStatus GetDesignSize(RECT* out) = 0;                                           // 35
    virtual KvStatus SetRect(const RECT* bounds) = 0;                                        // 36
    virtual KvStatus GetLink(CompDesc** out, const char* classText) = 0;                     // 37
    // A member of the implementation by name (a control of a form, or an attribute's value).
    virtual KvStatus GetMember(const char* name, void** out) = 0;                            // 38
    virtual KvStatus SetUserValue2(int32_t value) = 0;                                       // 39
    virtual KvStatus GetUserValue2(int32_t* out) = 0;                                        // 40
    virtual KvStatus GetClassText(const char** out) = 0;                                     // 41
    virtual KvStatus GetImplementationClass(const char** out) = 0;                           // 42
    virtual KvStatus SetRequesterKey(int32_t key) = 0;                                       // 43
    virtual KvStatus GetRequesterKey(int32_t* out) = 0;                                      // 44
};
