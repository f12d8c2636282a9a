// Walks the members of a project's description tree: the root's children are the
// project's groups, and the children of each group are its members.
#pragma once
#include "kv/CompDesc.h"

// Calls visit(member) for each member in group order, then member order; stops at the
// first visit that does not answer KvOk and answers that status.
template <class Visit> KvStatus ForEachMember(CompDesc* root, Visit visit) {
    int16_t groups = 0;
    root->GetComponentCount(&groups);
    for (int16_t g = 0; g < groups; ++g) {
        KvComponent* group = nullptr;
        if (root->GetComponent(g, &group, 0) != KvOk || !group) return KvFail;
        int16_t members = 0;
        static_cast<CompDesc*>(group)->GetComponentCount(&members);
        KvStatus status = KvOk;
        for (int16_t m = 0; m < members && status == KvOk; ++m) {
            KvComponent* member = nullptr;
            status = static_cast<CompDesc*>(group)->GetComponent(m, &member, 0);
            if (status == KvOk && member) {
                status = visit(member);
                member->Release();
            } else {
                status = KvFail;
            }
        }
        group->Release();
        if (status != KvOk) return status;
    }
    return KvOk;
}
