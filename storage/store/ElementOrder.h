// The order in which a storage's elements are created. A compound file keeps each
// storage's elements in a binary search tree ordered by name length, then by the name
// in upper case; the platform's storage adds entries without rebalancing, so elements
// created in name order make a list as deep as it is long, and every later lookup walks
// it. Created in this order (each range's middle first), the tree is balanced.
#pragma once
#include <objbase.h>
#include <cstddef>
#include <string>
#include <vector>

namespace kvp {
// The compound file's order of two element names (negative, zero or positive); names
// equal here are one element.
int CompareElementNames(const std::wstring& a, const std::wstring& b);

// Indices into names in the order to create them.
std::vector<size_t> BalancedCreationOrder(const std::vector<std::wstring>& names);

// Copies every element of `from` (streams and, recursively, storages) into `to`,
// creating each storage's elements in the balanced order.
HRESULT CopyElements(IStorage* from, IStorage* to, int depth = 0);
}
