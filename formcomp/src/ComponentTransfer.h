// Whole components of projects as OLE data: put on the clipboard, dragged, and added to a
// project from data another project (or process) handed over. The data is made and read
// by an "OleDataObject" component: the component in storage format, and an embeddable
// object of it for containers and form surfaces.
#pragma once
#include <string>
#include "DropTargetBase.h"
#include "kv/KvTypes.h"

class CompDesc;
class KvFactory;
class Project;

namespace formcomp {

KvStatus CopyComponentToClipboard(KvFactory* factory, CompDesc* description, bool cut);
KvStatus PasteComponentFromClipboard(KvFactory* factory, Project* project, const char* group, CompDesc** out);
KvStatus DragComponentOut(KvFactory* factory, CompDesc* description, DWORD allowed, DWORD* effect);
// The component the data carries, added to the project's group; -1 with the reason
// recorded, and nothing added, when the data holds none or it cannot be added.
KvStatus AddComponentFromData(KvFactory* factory, IDataObject* data, Project* project, const char* group,
                              CompDesc** out);
// Whether the data carries a component that can be added to a project.
bool CarriesComponent(KvFactory* factory, IDataObject* data);
// The project the description belongs to, with one reference; null for none.
Project* ProjectOf(CompDesc* description);

// The drop target of a project's window: a dragged component is copied into the group
// (moved with Shift when the source allows it); one of the project's own is refused.
class ProjectDropTarget : public DropTargetBase {
public:
    ProjectDropTarget(KvFactory* factory, Project* project, const char* group);

    STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragLeave() override;
    STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

private:
    ~ProjectDropTarget() override;
    DWORD Decide(DWORD keys, DWORD allowed) const;
    void ShowLastError() const;

    KvFactory* factory_;
    Project* project_;     // one reference
    std::string group_;
    bool takes_ = false;   // the data in the drag carries a component
};

}  // namespace formcomp
