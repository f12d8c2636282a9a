#pragma once
// A process-wide set of addresses the engine made. Code a module runs can write over the
// memory where such an address is kept, so an address read back from there is acted on
// (taken, freed) only while the set holds it.
#include <mutex>
#include <unordered_set>

class AddressRecord {
public:
    void Add(const void* address) {
        std::lock_guard<std::mutex> hold(guard_);
        made_.insert(address);
    }
    bool Holds(const void* address) {
        std::lock_guard<std::mutex> hold(guard_);
        return address && made_.count(address) != 0;
    }
    // Whether the set held the address, which it holds no longer.
    bool Remove(const void* address) {
        std::lock_guard<std::mutex> hold(guard_);
        return address && made_.erase(address) != 0;
    }

private:
    std::mutex guard_;
    std::unordered_set<const void*> made_;
};
