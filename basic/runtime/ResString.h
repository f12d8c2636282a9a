// zelResString: a text owned by an engine object, loaded on demand from a string table.
#pragma once
#include <cstdint>
#include "EngineObjects.h"

class zelResString {
public:
    zelResString(zelHeapHolder* owner, const char* text);
    zelResString(zelHeapHolder* owner, uint32_t id, uint32_t size);
    ~zelResString() { Free(); }
    zelResString(const zelResString&) = delete;
    zelResString& operator=(const zelResString&) = delete;

    void Free();
    char* Alloc(uint32_t n);
    void Assign(const char* text);
    int Load(uint32_t id);
    const char* GetText();
private:
    zelHeapHolder* owner_;
    char* text_ = nullptr;
    uint32_t id_ = 0;
    uint32_t size_ = 0;
};

// The engine library's string resource `id`; 0 characters when it has none.
int LoadEngineString(uint32_t id, char* buffer, int size);
