// The CommonUI component: message boxes, the last-error box, the wait cursor, and the
// owner of the environment's help object.
#pragma once
#include "kv/CommonUI.h"
#include "kv/HelpObject.h"
#include "WaitCursor.h"

class KvFactory;
class ProjectCache;

namespace commonui {
class CommonUIComponent : public CommonUI {
public:
    explicit CommonUIComponent(KvFactory* factory);
    ~CommonUIComponent() override;

    KvStatus ShowSecurityPreferences(HWND owner, int16_t useOwner) override;            // 27
    KvStatus InsertComponent(HWND owner, CompDesc** out, int16_t* outLinkRoot,
                             Project* project, int16_t withRelations) override;         // 28
    KvStatus EditRelations(HWND owner, CompDesc* description) override;                 // 29
    KvStatus ShowLastError(int16_t unused) override;                                    // 30
    KvStatus ErrorBox(const char* text) override;                                       // 31
    KvStatus MessageBoxFlags(const char* text, const char* caption, int16_t flags) override; // 32
    KvStatus ValidateAction(const char* text, const char* caption) override;            // 33
    KvStatus MessageBoxPlain(const char* text, const char* caption) override;           // 34
    KvStatus SetWaitCursor(int16_t on) override;                                        // 35

private:
    void TakeServices(KvFactory* factory);
    void CreateHelp();
    HWND LastErrorOwner();

    // The environment and the Loader own this component and outlive it: no references.
    ProjectCache* environment_ = nullptr;
    KvObject* loader_ = nullptr;
    HelpService* help_ = nullptr;   // one reference
    WaitCursor waitCursor_;
};
}
