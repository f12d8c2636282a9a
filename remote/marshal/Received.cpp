// What a message may make and load on the receiving side. Components travel as a class
// name and an image the peer chose, so a server makes only value classes, a client
// loads only into the objects its own request sent, and nothing received keeps the
// trust mark it may carry in its flag word.
#include <cstring>
#include "MarshallerImpl.h"
#include "kv/CompDesc.h"

namespace marshal {
namespace {
// The classes a request's component items may make on a server: values that carry
// their data in their image. "KVARRAY" is the wire name of "Array".
const char* const ValueClasses[] = {"CompDesc", "String", "Variant", "Array", "KVARRAY", "Collection"};
constexpr int MostNesting = 64;

void DistrustDescription(CompDesc* description, int depth);

void DistrustMembers(CompDesc* description, int depth,
                     KvStatus (CompDesc::*count)(int16_t*), KvStatus (CompDesc::*get)(int16_t, KvComponent**, int32_t)) {
    int16_t members = 0;
    if ((description->*count)(&members) != KvOk) return;
    for (int16_t i = 0; i < members; ++i) {
        KvComponent* member = nullptr;
        if ((description->*get)(i, &member, 0) != KvOk || !member) continue;
        DistrustDescription(static_cast<CompDesc*>(member), depth + 1);
        member->Release();
    }
}

void DistrustDescription(CompDesc* description, int depth) {
    description->SetFlag(FlagTrustedRequester, 0);
    if (depth >= MostNesting) return;
    DistrustMembers(description, depth, &CompDesc::GetComponentCount, &CompDesc::GetComponent);
    DistrustMembers(description, depth, &CompDesc::GetRelationCount, &CompDesc::GetRelation);
    DistrustMembers(description, depth, &CompDesc::GetLinkCount, &CompDesc::GetLink);
}
}

bool IsValueClass(const char* className) {
    for (const char* allowed : ValueClasses)
        if (className && strcmp(className, allowed) == 0) return true;
    return false;
}

// The trust mark (0x200000) is granted only by a local permission check, never by the
// bytes of a peer: it is cleared on a received component and, for a description, on
// its children, relations and links.
void Distrust(KvComponent* received) {
    const char* classText = nullptr;
    if (!received) return;
    if (ClassTextOf(received, &classText) == KvOk && classText && strcmp(classText, "CompDesc") == 0)
        DistrustDescription(static_cast<CompDesc*>(received), 0);
    else
        received->SetFlag(FlagTrustedRequester, 0);
}

KvStatus MarshallerImpl::LoadArgument(InvokeCmp* inv, int16_t index, const char* className, Stream* stream) {
    void* loaded = nullptr;
    if (inv->LoadArgumentObject(index, className, stream) != KvOk || ArgumentAt(inv, index, &loaded) != KvOk) return KvFail;
    Distrust(static_cast<KvComponent*>(loaded));
    return KvOk;
}

KvStatus MarshallerImpl::LoadResult(KvComponent* result, Stream* stream) {
    if (!result || result->Load(stream, static_cast<uint32_t>(-1)) != KvOk) return KvFail;
    Distrust(result);
    return KvOk;
}
}
