// ArrayInfo: the shape of an array (element type, dimensions, bounds) as an array
// description names it. An array description is a CompDesc whose class text is
// "Array" (or "KVARRAY") and whose attributes are "fixed", "dynamic" or
// "constrained", "basetype", "nDims", "lBound<i>" and "uBound<i>" (dimensions from 0),
// or for a constrained array the texts "uBndC1" and "uBndC2".
#pragma once
#include <vector>
#include "kv/KvString.h"
#include "kv/TypeDesc.h"

class CompDesc;
class ProjectCache;

class ArrayInfo {
public:
    // The environment creates the attributes WriteToDesc adds and finds descriptions by
    // path for Attach; it may be null where neither is needed.
    explicit ArrayInfo(ProjectCache* environment = nullptr) : environment_(environment) {}
    ~ArrayInfo();
    ArrayInfo(const ArrayInfo&) = delete;
    ArrayInfo& operator=(const ArrayInfo&) = delete;

    // Reads the shape a type names: kind 2 holds the description, kind 3 its component
    // path. *isArray is 1 when the description is an array description.
    KvStatus Attach(const TypeDesc* type, int16_t* isArray);
    KvStatus ReadFromDesc(CompDesc* description);
    // Replaces every attribute of the description with the shape's.
    KvStatus WriteToDesc(CompDesc* description);
    // Resizes the bound arrays; kept entries stay, new ones are 0. Below 1: none.
    void SetDimensionCount(int16_t count);

    int32_t elementType = KvTypeShort;
    int16_t bounded = 1;        // 0 for a dynamic array: the last dimension has no upper bound
    int16_t constrained = 0;    // the upper bounds are the texts below
    int16_t dimensionCount = 0;
    std::vector<int16_t> lowerBounds;   // one entry per dimension
    std::vector<int16_t> upperBounds;
    KvString constrainedBound1;
    KvString constrainedBound2;

private:
    KvStatus ReadBounds(CompDesc* description);
    KvStatus AddShapeAttributes(CompDesc* description);
    void Detach();

    ProjectCache* environment_;
    CompDesc* description_ = nullptr;
    int16_t owned_ = 0;   // 1 when description_ was looked up by path and is released here
};
