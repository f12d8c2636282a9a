// The Instance's private declaration, shared by its source files.
#pragma once
#include "ImplementationAccess.h"
#include "kv/CompDesc.h"
#include "kv/Instance.h"
#include "kv/KvFactory.h"

// Building from a description ends with an implementation that the visual calls are later passed
// on to. A remote description first gets a Remote implementation, which either stays or gives way
// to a component made here from the server's description.
class InstanceImpl : public Instance {
public:
    ~InstanceImpl() override;

    int32_t Release() override;
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;
    KvStatus Connect(int16_t eventId, KvComponent* sink, int16_t cookie) override;
    KvStatus ConnectByName(const char* event, KvComponent* sink, int16_t cookie) override;
    KvStatus Disconnect(int16_t eventId, KvComponent* sink, int16_t cookie) override;
    KvStatus DisconnectByName(const char* event, KvComponent* sink, int16_t cookie) override;
    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;

    // Values of what other than AttachLink and AttachDescription build from component as a
    // CompDesc, and null then fails.
    KvStatus Attach(KvComponent* component, int16_t what, KvFactory* factory) override;
    KvStatus GetAttached(KvComponent** out, int16_t what) override;
    KvStatus GetImplementation(KvComponent** out) override;
    KvStatus Activate(int32_t mode, intptr_t parent) override;
    KvStatus Deactivate() override;
    KvStatus SetParentWindow(HWND window) override;
    KvStatus Hide() override;
    KvStatus Paint(HDC dc, const RECT* bounds) override;
    KvStatus GetDesignSize(RECT* out) override;
    KvStatus SetRect(const RECT* bounds) override;
    KvStatus GetLink(CompDesc** out, const char* classText) override;
    KvStatus GetMember(const char* name, void** out) override;
    KvStatus SetUserValue2(int32_t value) override;
    KvStatus GetUserValue2(int32_t* out) override;
    KvStatus GetClassText(const char** out) override;
    KvStatus GetImplementationClass(const char** out) override;
    KvStatus SetRequesterKey(int32_t key) override;
    KvStatus GetRequesterKey(int32_t* out) override;

private:
    // Takes its own reference: CreateOnServer releases its received description right after the
    // call.
    static void Hold(CompDesc** field, KvComponent* component);
    // The result carries a reference, which Build moves into link_ without Hold.
    static CompDesc* LinkOfClass(CompDesc* description, const char* classText);
    // The implementation as a visual one; null when its class has other operations at
    // those slots (a table, a column, a timer): such a component opens and shows as
    // nothing and draws as its class picture.
    core::VisualImplementation* Visual() const {
        // GetMember calls this without testing implementation_ itself, so the null test has to
        // stay here.
        return implementation_ && implementation_->TakesVisualProtocol()
                   ? static_cast<core::VisualImplementation*>(implementation_) : nullptr;
    }
    // A failed fetch leaves picture_ null, so the next paint asks the description again.
    KvStatus DrawClassPicture(HDC dc, const RECT* bounds);

    KvStatus Build(CompDesc* description, KvFactory* factory);
    // Needs description_ set beforehand, because the new implementation takes its name from there.
    // A factory passed in is not released; one looked up here is.
    KvStatus MakeImplementation(const char* classText, KvFactory* factory);
    KvStatus StartRemote(CompDesc* given);
    // The request's length depends on the links: with two it holds path, name, 1, received and the
    // second link; with one it stops after 0 and received.
    KvStatus CreateOnServer(KvPtrList& params);
    // Drops link_ on success and failure alike, so whatever is needed from the link must be read
    // before the call.
    KvStatus DescribeFromServer(KvPtrList& params, CompDesc* given);
    KvStatus AdoptServerDescription(CompDesc* received, CompDesc* given);
    KvStatus NewComponent(const char* className, KvObject** out);
    KvObject* Environment() const;

    CompDesc* description_ = nullptr;
    CompDesc* link_ = nullptr;
    KvComponent* implementation_ = nullptr;
    KvObject* picture_ = nullptr;          // a PictureHandle
    int16_t remote_ = 0;
    // Becomes 1 only once opening succeeded or there was no visual side to open; a failed Close
    // leaves it 1.
    int16_t active_ = 0;
    int32_t userValue2_ = 0;
    int32_t requesterKey_ = 0;
};
