// Error stores of a context through ZelContext: priorities, the read-only flag and the
// notification that a complete error was stored.
#include <gtest/gtest.h>
#include <string>
#include "Context.h"

namespace {

// A context that counts its error-stored notifications, as a Basic thread's would act on them.
struct CountingContext : zelContext {
    // Counts accepted request 12 stores, so a test can tell a notified store from a silent or
    // refused one.
    int stored = 0;
    void ErrorStored() override { ++stored; }
};

// The request gets the address of the by-value parameter, which is valid only until this call
// returns.
int16_t StoreCode(zelContext& c, uint16_t code) { return ZelContext(&c, 2, &code); }
int16_t StoreText(zelContext& c, const char* text) { return ZelContext(&c, 3, const_cast<char*>(text)); }
// Builds the request 12 record with its last field 0 and returns the status: 0 when stored, -2541
// when a higher priority stands.
int16_t StoreRecord(zelContext& c, uint16_t code, const char* text, int16_t priority) {
    ZEL_CONTEXT_ERROR record{code, text, priority, 0};
    return ZelContext(&c, 12, &record);
}

}  // namespace

TEST(ContextStores, ReadOnlyRefusesCodesButNotACompleteError) {
    CountingContext c;
    c.readOnly = 1;
    uint16_t code = 6;
    EXPECT_EQ(StoreCode(c, 5), -2540);
    EXPECT_EQ(ZelContext(&c, 4, &code), -2540);
    EXPECT_EQ(StoreRecord(c, 11, "halted", 0), 0) << "only a higher priority refuses request 12";
    EXPECT_EQ(c.code, 11);
    EXPECT_STREQ(c.text, "halted");
    EXPECT_EQ(c.stored, 1);
}

TEST(ContextStores, ATextIsRefusedBehindAHigherPriorityAndResetsThePriority) {
    CountingContext c;
    EXPECT_EQ(StoreRecord(c, 9, "first", 32512), 0);
    EXPECT_EQ(StoreText(c, "second"), -2541);
    EXPECT_STREQ(c.text, "first") << "a refused store leaves the error untouched";
    EXPECT_EQ(c.priority, 32512);

    CountingContext fresh;
    EXPECT_EQ(StoreCode(fresh, 5), 0);
    EXPECT_EQ(StoreRecord(fresh, 7, "low", -1), -2541) << "code stores set priority 0";
    // Priority 3 beats the standing 0, and a null text is accepted; the code becomes 7, which the
    // later text store must keep.
    EXPECT_EQ(StoreRecord(fresh, 7, nullptr, 3), 0);
    EXPECT_EQ(fresh.priority, 3);
    // Set directly, because a text store is refused behind a positive priority; from -5 the reset
    // to 0 becomes visible.
    fresh.priority = -5;
    EXPECT_EQ(StoreText(fresh, std::string(2000, 'x').c_str()), 0);
    EXPECT_EQ(fresh.priority, 0) << "a text store resets the priority to 0";
    // The 2,000 characters are cut to 1,024 and the store still reports success.
    EXPECT_EQ(std::string(fresh.text).size(), 1024u);
    EXPECT_EQ(fresh.code, 7) << "a text store keeps the code";
    // Priority -1 would pass against -5, so this refusal confirms the reset to 0.
    EXPECT_EQ(StoreRecord(fresh, 9, "lower", -1), -2541);
}

TEST(ContextStores, OnlyAStoredCompleteErrorIsNotified) {
    CountingContext c;
    uint16_t code = 4;
    EXPECT_EQ(StoreCode(c, 5), 0);
    EXPECT_EQ(ZelContext(&c, 4, &code), 0);
    EXPECT_EQ(StoreText(c, "text"), 0);
    EXPECT_EQ(c.stored, 0) << "requests 2, 3 and 4 notify nothing";
    EXPECT_EQ(StoreRecord(c, 9, "refused", -1), -2541);
    EXPECT_EQ(c.stored, 0) << "a refused record notifies nothing";
    // Equal priority is enough: 0 replaces the 0 left by the text store.
    EXPECT_EQ(StoreRecord(c, 9, "stored", 0), 0);
    EXPECT_EQ(c.stored, 1);
}
