// Doubly linked lists: a header {count, head, tail} and two sentinel nodes in one block;
// every element carries a {next, prev} link in front of its user data.
#include "Engine.h"

struct Link {
    Link* next;
    Link* prev;
};

struct TRList {
    UINT_PTR count;
    Link* head;
    Link* tail;
    Link headNode;
    Link tailNode;
};

namespace {
Link* LinkOf(void* data) { return static_cast<Link*>(data) - 1; }
void* DataOf(Link* link) { return link + 1; }
}  // namespace

extern "C" {

TRList* LISTCreate(UINT_PTR heap) {
    auto* list = static_cast<TRList*>(MEMAlloc(heap, sizeof(TRList)));
    if (!list) return nullptr;
    list->head = &list->headNode;
    list->tail = &list->tailNode;
    list->headNode.next = list->tail;
    list->headNode.prev = list->head;
    list->tailNode.next = list->tail;
    list->tailNode.prev = list->head;
    return list;
}

void LISTDestroy(TRList* list, TRLISTFREE function) {
    if (!list) return;
    for (Link* link = list->head->next; link != list->tail;) {
        Link* next = link->next;
        if (function) function(DataOf(link));
        link = next;
    }
    MEMFree(list);
}

void* LISTAllocNode(UINT_PTR heap, UINT size) {
    auto* link = static_cast<Link*>(MEMAlloc(heap, UINT(sizeof(Link)) + size));
    return link ? DataOf(link) : nullptr;
}

void LISTFreeNode(void* data) {
    if (data) MEMFree(LinkOf(data));
}

// The head sentinel's data address stands for "before the first element".
void* LISTHeadData(TRList* list) { return DataOf(list->head); }

void LISTInsertAfter(TRList* list, void* data, void* after) {
    Link* link = LinkOf(data);
    Link* before = after ? LinkOf(after) : list->head;
    link->next = before->next;
    link->prev = before;
    before->next->prev = link;
    before->next = link;
    ++list->count;
}

void* LISTRemove(TRList* list, void* data) {
    Link* link = LinkOf(data);
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->next = link->prev = nullptr;
    --list->count;
    return data;
}

void* LISTRemoveNext(TRList* list, void* data) {
    Link* next = LinkOf(data)->next;
    if (next == list->tail) return nullptr;
    return LISTRemove(list, DataOf(next));
}

void* LISTFirst(TRList* list) { return list->head->next == list->tail ? nullptr : DataOf(list->head->next); }

void* LISTLast(TRList* list) { return list->tail->prev == list->head ? nullptr : DataOf(list->tail->prev); }

// The sentinels link to themselves at the ends, which is how the ends are recognised.
void* LISTNext(void* data) {
    Link* next = LinkOf(data)->next;
    return next->next == next ? nullptr : DataOf(next);
}

void* LISTPrev(void* data) {
    Link* prev = LinkOf(data)->prev;
    return prev->prev == prev ? nullptr : DataOf(prev);
}

UINT LISTCount(TRList* list) { return UINT(list->count); }

}  // extern "C"
