// The host services the project control offers the forms it shows (showing a URL and
// fetching one into a file, as the environment's service 15), and the sink through which
// the hosted form's control events reach the container.
#pragma once
#include <vector>
#include "kv/HostServices.h"
#include "kv/KvComponent.h"

class ProjectCache;

namespace kvole {

class ProjectControl;

class ControlHostServices final : public HostServices {
public:
    // One per loaded library; its life is the library's, not its count's.
    int32_t Release() override { return DropReference(); }

    int16_t NavigateURL(KvComponent* requester, const char* url, const char* target) override;
    int16_t FetchURL(KvComponent* requester, const char* url, const char* localFile) override;

    // Appends the control and names this object as the environment's service 15.
    void Register(ProjectControl* control, ProjectCache* environment);
    // Removes every occurrence of the control. With none left, the environment no longer
    // names this object, so nothing reaches it once the library may be unloaded.
    void Unregister(ProjectControl* control, ProjectCache* environment);

private:
    ProjectControl* FindShowing(KvComponent* requester);
    std::vector<ProjectControl*> controls_;
};

ControlHostServices& TheHostServices();

class ControlEventSink final : public KvComponent {
public:
    explicit ControlEventSink(ProjectControl* control) : control_(control) {}
    // The control is going: events reaching the sink from now on are not forwarded.
    void Detach() { control_ = nullptr; }
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;

private:
    ProjectControl* control_;
};

// The VARIANT of one event argument of the component world: its type code and a pointer
// to the value (a String component for texts). The variant owns what it holds.
VARIANT EventArgumentVariant(int32_t typeCode, const void* value);

}
