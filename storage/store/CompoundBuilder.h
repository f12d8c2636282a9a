// Storage and stream objects over a compound file being built in memory: the project
// writes its elements through the usual IStorage and IStream calls, and the whole tree
// is laid out once at the end (CompoundFileWriter). Only what writing needs is there:
// creating, opening and removing elements, writing and reading streams; moving,
// renaming, enumerating and copying out answer STG_E_UNIMPLEMENTEDFUNCTION.
#pragma once
#include "CompoundFileWriter.h"

namespace kvp {
class CompoundBuilder {
public:
    CompoundBuilder();
    // The root storage, with a reference the caller releases.
    IStorage* Root();
    HRESULT Write(std::vector<uint8_t>* out) const { return WriteCompoundFile(*tree_, out); }

private:
    std::shared_ptr<CompoundNode> tree_;
};
}
