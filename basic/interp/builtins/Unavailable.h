// The entry of a record whose routine is not part of this engine yet (files, dialogs,
// system, SendKeys, ...): it has the record's exact function type, raises error 73
// naming the built-in, and leaves an empty result. Never a silent success.
#pragma once
#include <cstdio>
#include <type_traits>
#include "BuiltinSupport.h"
#include "BuiltinTable.h"

namespace builtin {

void RaiseNotAvailable(zelContext* context, uint32_t id);

template <uint32_t Id, class Fn> struct Unavailable;
template <uint32_t Id, class R, class... A> struct Unavailable<Id, R (*)(A...)> {
    static R Call(A... args) {
        zelContext* context = nullptr;
        ((context = context ? context : ContextIn(args)), ...);
        RaiseNotAvailable(context, Id);
        if constexpr (std::is_same_v<R, ZEL_VARIANT*>) return VariantResult(FirstOf(args...), 0);
        else if constexpr (!std::is_void_v<R>) return R{};
    }
private:
    template <class T> static zelContext* ContextIn(T value) {
        if constexpr (std::is_same_v<T, zelContext*>) return value;
        else return nullptr;
    }
    template <class F, class... Rest> static F FirstOf(F first, Rest...) { return first; }
};

}  // namespace builtin
