// "String": the text value component that errors, names and messages travel in.
#include "CoreLibrary.h"
#include "kv/KvValue.h"

namespace {
class StringImpl : public StringValue {
public:
    KvStatus GetText(char** out) override;
    KvStatus SetText(const char* text) override;
    KvStatus GetLength(int16_t* out) override;
    KvStatus Compare(const char* other, int16_t caseSensitive, int16_t* result) override;
    KvStatus Append(const char* text) override;

private:
    KvString text_;
};

// The text stays owned by the component and is valid until the next change.
KvStatus StringImpl::GetText(char** out) {
    if (!out) return KvFail;
    *out = text_.GetBuffer();
    return KvOk;
}

KvStatus StringImpl::SetText(const char* text) {
    text_ = text;
    return KvOk;
}

KvStatus StringImpl::GetLength(int16_t* out) {
    if (!out) return KvFail;
    *out = text_.GetLength();
    return KvOk;
}

KvStatus StringImpl::Compare(const char* other, int16_t caseSensitive, int16_t* result) {
    if (!result) return KvFail;
    *result = text_.Compare(other, caseSensitive);
    return KvOk;
}

KvStatus StringImpl::Append(const char* text) {
    if (text) text_ += text;
    return KvOk;
}

KvSimpleFactory<StringImpl> stringFactory("String");
core::FactoryRegistration registration(&stringFactory);
}
