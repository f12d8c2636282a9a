// The per-instance table of open ODBC connections. A connection number in Basic is its
// slot + 1: handles are pointer-sized and never pass through a Basic Long.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "OdbcLibrary.h"

struct SqlConnectionTable {
    static constexpr int kSlots = 50;
    int lastSlot = 0;   // the slot used last, whose errors SQLError reads
    SQLHDBC connections[kSlots] = {};
    SQLHSTMT statements[kSlots] = {};
    int32_t fetchedRows[kSlots] = {};
    // The values SQLBind gave the ? markers of the connection's next statement, marker 1
    // first; an empty one is NULL. The statement takes them and leaves none behind.
    std::vector<std::optional<std::string>> parameters[kSlots];

    // The slot of a connection number, or -1 when the number names no open connection.
    int SlotOf(int32_t number) const {
        return number >= 1 && number <= kSlots && connections[number - 1] ? number - 1 : -1;
    }
    int FreeSlot() const {
        for (int i = 0; i < kSlots; ++i)
            if (!connections[i]) return i;
        return -1;
    }
};
