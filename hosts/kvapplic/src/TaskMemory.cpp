// Every allocation of the server, the component framework compiled into it included,
// comes from the COM task allocator: the client's process sees one allocator for the
// server's blocks. A refused allocation gives null (or bad_alloc for the throwing
// forms); a release asks the allocator whether the block is its own first.
#include <windows.h>
#include <objbase.h>
#include <new>

namespace {
IMalloc* Allocator() {
    static IMalloc* allocator = [] {
        IMalloc* made = nullptr;
        return SUCCEEDED(CoGetMalloc(1, &made)) ? made : nullptr;
    }();
    return allocator;
}

void* TaskAllocate(size_t size) {
    IMalloc* allocator = Allocator();
    return allocator ? allocator->Alloc(size ? size : 1) : nullptr;
}

void TaskFree(void* block) {
    if (!block) return;
    IMalloc* allocator = Allocator();
    if (allocator && allocator->DidAlloc(block) != 0) allocator->Free(block);
}
}

void* operator new(size_t size) {
    if (void* block = TaskAllocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return TaskAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return TaskAllocate(size); }
void operator delete(void* block) noexcept { TaskFree(block); }
void operator delete[](void* block) noexcept { TaskFree(block); }
void operator delete(void* block, size_t) noexcept { TaskFree(block); }
void operator delete[](void* block, size_t) noexcept { TaskFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { TaskFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { TaskFree(block); }
