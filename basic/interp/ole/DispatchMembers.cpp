/*
 * Calls a dispatch interface member through InvokeConverted and turns the returned VARIANT into a
 * Basic value. The class entry supplies the DISPID, the arguments are put into Invoke's order, and
 * object results may be tagged with their declared class. Failures are reported through the
 * context, with the result left cleared.
 */
#include "DispatchMembers.h"
#include "ClassRegistry.h"
#include "Context.h"
#include "DataTypes.h"
#include "NameLookup.h"
#include "OleClassEntries.h"
#include "OleErrors.h"
#include "OleInvoke.h"
#include "OleLibrary.h"
#include "OleValues.h"
#include "TypeMembers.h"
#include "Variant.h"

namespace ole {

namespace {

constexpr uint32_t kInvokePut = 4, kInvokePutRef = 8;

OleClassEntry* EntryOfClass(zelContext* context, uint32_t classType) {
    uint32_t data = 0;
    auto instance = reinterpret_cast<ZEL_INSTANCE>(context->GetInstance());
    return ZelGetClassAppl(instance, classType, &data) == 0 ? EntryOfHandle(data) : nullptr;
}

// An object result belongs to the member's declared class when that class is a dispatch
// interface too (its objects are called the same way); otherwise to "object".
void KeepDeclaredClass(zelContext* context, uint32_t resultType, ZEL_VARIANT* result) {
    // The low word of the type must be exactly kDtClass; any other object result keeps the class
    // index it has.
    if (result->type != kVtObject || !IsObjectGroup(resultType) || (resultType & 0xFFFF) != kDtClass) return;
    zelClassTypeSymbol* cls = ClassOfIndex(context->GetInstance(), TypeIndexOf(resultType));
    if (cls && (cls->classFlags & ZEL_OLE2_CLASS)) result->classIndex = TypeIndexOf(resultType);
}

}  // namespace

void InvokeDispatchMember(zelContext* context, void* object, uint32_t classType, uintptr_t dispatchNumber,
                          uint32_t invokeKind, uint32_t resultType, const std::vector<const ZEL_VARIANT*>& arguments,
                          const ZEL_VARIANT* rhs, ZEL_VARIANT* result) {
    *result = ZEL_VARIANT{};
    OleState* state = StateOf(context);
    OleClassEntry* entry = state ? EntryOfClass(context, classType) : nullptr;
    DISPID member = 0;
    // A missing OLE state also ends here, because it leaves `entry` null.
    if (!entry || !object || !DispatchIdOf(*entry, dispatchNumber, &member)) {
        StoreErrorText(context, kErrObjectError, nullptr);
        return;
    }
    bool put = invokeKind == kInvokePut || invokeKind == kInvokePutRef;
    // Invoke's order: the assigned value first (named DISPID_PROPERTYPUT), then the
    // arguments last to first.
    std::vector<const ZEL_VARIANT*> order;
    std::vector<DISPID> named;
    if (put) {
        order.push_back(rhs);
        named.push_back(DISPID_PROPERTYPUT);
    }
    // Testing before decrementing keeps the unsigned index from wrapping and handles an empty
    // list. A put with arguments a, b, c yields rhs, c, b, a.
    for (size_t k = arguments.size(); k-- > 0;) order.push_back(arguments[k]);
    // A null result pointer is passed when no value is wanted, as for puts.
    bool wanted = !put && (resultType & kDtKindMask) != kDtVoid;
    VARIANT value;
    VariantInit(&value);
    EXCEPINFO exception{};
    HRESULT hr = InvokeConverted(context, *state, static_cast<IDispatch*>(object), member, static_cast<WORD>(invokeKind), 0,
                                 order, named, wanted ? &value : nullptr, &exception);
    if (FAILED(hr)) {
        RaiseInvokeError(context, hr, &exception);
        VariantClear(&value);
        return;
    }
    if (wanted && OleToBasic(context, *state, value, result)) KeepDeclaredClass(context, resultType, result);
    // The VARIANT owns what the member returned, so it is cleared after conversion, whether or not
    // that succeeded.
    VariantClear(&value);
}

}  // namespace ole
