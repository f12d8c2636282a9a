// The modified marks of a component and its owners, taken before a reader fills the
// component and put back after: adopting what a file holds marks the component and every
// owner up to the root modified, and reading must not.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>
#include "kv/KvComponent.h"

class ModifiedMarks {
public:
    explicit ModifiedMarks(KvComponent* component) {
        for (KvComponent* c = component; c && chain_.size() < MaxChain; c = c->Owner()) {
            int16_t on = 0;
            c->TestFlag(FlagModified, &on);
            chain_.push_back({c, on});
        }
    }
    // From the component up, so that each owner's own mark is the last one set on it
    // (setting a mark also sets its owners').
    void Restore() {
        for (auto& [component, on] : chain_) component->SetFlag(FlagModified, on);
    }

private:
    // Deeper than any description tree: a chain longer than this is not followed.
    static constexpr size_t MaxChain = 128;
    std::vector<std::pair<KvComponent*, int16_t>> chain_;
};
