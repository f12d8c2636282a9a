// Walks the members of a project's description tree: the root's children are the
// project's groups, and the children of each group are its members.
#pragma once
#include "kv/CompDesc.h"

// Calls visit(group) for each of the root's groups in order; stops at the first visit that
// does not answer KvOk and answers that status.
template <class Visit> KvStatus ForEachGroup(CompDesc* root, Visit visit) {
    int16_t groups = 0;
    root->GetComponentCount(&groups);
    for (int16_t g = 0; g < groups; ++g) {
        KvComponent* group = nullptr;
        if (root->GetComponent(g, &group, 0) != KvOk || !group) return KvFail;
        KvStatus status = visit(static_cast<CompDesc*>(group));
        group->Release();
        if (status != KvOk) return status;
    }
    return KvOk;
}

// Calls visit(member) for each member in group order, then member order; stops at the
// first visit that does not answer KvOk and answers that status.
template <class Visit> KvStatus ForEachMember(CompDesc* root, Visit visit) {
    return ForEachGroup(root, [&](CompDesc* group) {
        int16_t members = 0;
        group->GetComponentCount(&members);
        KvStatus status = KvOk;
        for (int16_t m = 0; m < members && status == KvOk; ++m) {
            KvComponent* member = nullptr;
            status = group->GetComponent(m, &member, 0);
            if (status == KvOk && member) {
                status = visit(member);
                member->Release();
            } else {
                status = KvFail;
            }
        }
        return status;
    });
}
