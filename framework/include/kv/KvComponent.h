// KvComponent: what every component shares (events, description, flag word, user value,
// owner, the component record). Class-specific operations begin at slot 27.
#pragma once
#include "kv/KvObject.h"

class Stream;
class CompDesc;

// The system events the framework and the environment fire (non-negative ids are event
// indices of a description).
enum KvSystemEvent : int16_t {
    EventNameChanging = -10000,
    EventControlEvent = -9983,
    EventNewRequester = -9979,
};

// Flag bits the framework and the description classes interpret.
enum KvFlag : uint32_t {
    FlagModified = 0x1,
    FlagLoaded = 0x2,
    FlagStatic = 0x8,
    FlagNotWatched = 0x100,
    FlagExclusiveA = 0x200,
    FlagExclusiveB = 0x400,
    FlagExclusiveC = 0x800,
    FlagNewDescription = 0x1000,
    FlagEnvironmentPicture = 0x20000,
    FlagTrustedRequester = 0x200000,   // a description received from a trusted server
};
inline constexpr uint32_t FlagExclusiveGroup = FlagExclusiveA | FlagExclusiveB | FlagExclusiveC;

// Tags of the component record every component writes first.
enum ComponentRecordTag : uint8_t { TagName = 10, TagNames = 11, TagFlags = 12 };

class KvComponent : public KvObject {
public:
    KvComponent() = default;
    ~KvComponent() override;

    KvStatus SetName(const char* text, int32_t id) override;                            // 5
    virtual KvStatus Clone(KvComponent** out);                                          // 10
    virtual KvStatus GetExtension(KvObject** out);                                      // 11
    virtual KvStatus GetDescription(CompDesc** out);                                    // 12
    virtual KvStatus SetDescription(CompDesc* description);                             // 13
    virtual KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result); // 14
    virtual KvStatus Connect(int16_t eventId, KvComponent* sink, int16_t cookie);       // 15
    virtual KvStatus ConnectByName(const char* event, KvComponent* sink, int16_t cookie); // 16
    virtual KvStatus Disconnect(int16_t eventId, KvComponent* sink, int16_t cookie);    // 17
    virtual KvStatus DisconnectByName(const char* event, KvComponent* sink, int16_t cookie); // 18
    virtual KvStatus TestFlag(uint32_t mask, int16_t* out);                             // 19
    virtual KvStatus SetFlag(uint32_t mask, int16_t on);                                // 20
    virtual KvStatus GetUserValue(int32_t* out);                                        // 21
    virtual KvStatus SetUserValue(int32_t value);                                       // 22
    virtual KvStatus GetOwner(KvComponent** out);                                       // 23
    virtual KvStatus SetOwner(KvComponent* owner);                                      // 24
    virtual KvStatus Save(Stream* stream, uint32_t flags);                              // 25
    virtual KvStatus Load(Stream* stream, uint32_t flags);                              // 26

    KvStatus FireEvent(int16_t eventId, KvPtrList* params);

    uint32_t Flags() const { return flags_; }
    KvComponent* Owner() const { return owner_; }
    int16_t ConnectionCount() const { return connections_ ? connections_->GetCount() : 0; }
    // Whether slots 27 to 34 are the visual protocol an Instance forwards its opening,
    // showing and drawing to (a form's, or a class that keeps those slots for it). Other
    // classes have operations of their own there, which must never receive those calls.
    bool TakesVisualProtocol() const { return takesVisualProtocol_; }

protected:
    // Set by the constructors of the classes that serve the visual protocol.
    void ServeVisualProtocol() { takesVisualProtocol_ = true; }

    // Resolves an event name through the description (its index), -1 when unknown.
    int16_t EventIndexByName(const char* event);

    KvPtrList* connections_ = nullptr;
    CompDesc* description_ = nullptr;
    uint32_t flags_ = 0;
    int32_t userValue_ = 0;
    KvComponent* owner_ = nullptr;

private:
    bool takesVisualProtocol_ = false;
};
