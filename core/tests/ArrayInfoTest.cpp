// ArrayInfo against KVCORE's descriptions: the attributes it writes, the shapes it
// reads back, and descriptions it refuses.
#include <memory>
#include <string>
#include "DescriptionFixture.h"
#include "kv/ArrayInfo.h"

namespace {
// Checks that a shape put into a description comes back the same, and that an incomplete or
// foreign description is refused. Shapes start as an ArrayInfo built on the fixture's cache, are
// written into a fresh CompDesc by Written, and are then judged by the list of attribute names or
// by reading them into a second ArrayInfo. Attach is tested on top of the same descriptions,
// reached through a TypeDesc.
struct ArrayInfoTest : DescriptionTest {
    // A failed write is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value; the description is returned even then.
    CompDesc* Written(ArrayInfo& shape) {
        auto* description = Make<CompDesc>("CompDesc", "shape");
        EXPECT_EQ(shape.WriteToDesc(description), 0);
        return description;
    }
    // Joins the names in index order with single spaces, so one string comparison checks which
    // attributes exist and in what order they were written.
    std::string AttributeNames(CompDesc* description) {
        std::string names;
        int16_t count = 0;
        description->GetAttributeCount(&count);
        for (int16_t i = 0; i < count; ++i) {
            KvComponent* member = nullptr;
            description->GetAttribute(i, &member, 0);
            const char* name = nullptr;
            member->GetName(&name, 0);
            names += std::string(names.empty() ? "" : " ") + name;
            // GetAttribute hands out a reference, which is given back only after the name has been
            // copied into the string.
            member->Release();
        }
        return names;
    }
    // Bounds 0..1 and 1..3 give 2 by 3 elements, and the differing lower bounds show up any mix-up
    // of the two dimensions. The caller owns the result; the tests put it into a unique_ptr at
    // once.
    ArrayInfo* Fixed2x3() {
        auto* shape = new ArrayInfo(&core.cache);
        shape->elementType = KvTypeLong;
        shape->SetDimensionCount(2);
        shape->lowerBounds = {0, 1};
        shape->upperBounds = {1, 3};
        return shape;
    }
};
}

TEST_F(ArrayInfoTest, WritesAndReadsBackEachKindOfShape) {
    std::unique_ptr<ArrayInfo> fixed(Fixed2x3());
    CompDesc* description = Written(*fixed);
    const char* classText = nullptr;
    description->GetClassText(&classText);
    EXPECT_STREQ(classText, "Array");
    // The lower bounds of both dimensions come first, then the upper ones; they are not paired by
    // dimension.
    EXPECT_EQ(AttributeNames(description), "fixed basetype nDims lBound0 lBound1 uBound0 uBound1");
    ArrayInfo read;
    ASSERT_EQ(read.ReadFromDesc(description), 0);
    EXPECT_EQ(read.bounded, 1);
    EXPECT_EQ(read.constrained, 0);
    EXPECT_EQ(read.elementType, KvTypeLong);
    EXPECT_EQ(read.dimensionCount, 2);
    EXPECT_EQ(read.lowerBounds, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(read.upperBounds, (std::vector<int16_t>{1, 3}));

    fixed->bounded = 0;   // dynamic: no upper bound for the last dimension
    description = Written(*fixed);
    EXPECT_EQ(AttributeNames(description), "dynamic basetype nDims lBound0 lBound1 uBound0");
    // The same object still holds {1, 3} from the first read, so the 0 expected below shows that a
    // missing last upper bound is reset and not left over.
    ASSERT_EQ(read.ReadFromDesc(description), 0);
    EXPECT_EQ(read.bounded, 0);
    EXPECT_EQ(read.upperBounds, (std::vector<int16_t>{1, 0}));

    ArrayInfo constrained(&core.cache);
    constrained.constrained = 1;
    constrained.elementType = KvTypeString;
    constrained.SetDimensionCount(2);
    constrained.constrainedBound1 = "Count";
    constrained.constrainedBound2 = "Count * 2";
    description = Written(constrained);
    // A constrained shape writes its two bound texts in place of numeric bounds. It is "fixed" as
    // well because bounded was left at its initial value.
    EXPECT_EQ(AttributeNames(description), "fixed constrained basetype nDims uBndC1 uBndC2");
    ArrayInfo again;
    ASSERT_EQ(again.ReadFromDesc(description), 0);
    EXPECT_EQ(again.constrained, 1);
    EXPECT_EQ(again.elementType, KvTypeString);
    EXPECT_STREQ(again.constrainedBound1, "Count");
    EXPECT_STREQ(again.constrainedBound2, "Count * 2");
}

TEST_F(ArrayInfoTest, WritingReplacesEveryAttribute) {
    std::unique_ptr<ArrayInfo> shape(Fixed2x3());
    CompDesc* description = Written(*shape);
    // Going from two dimensions to one must take lBound1 and uBound1 out of the description;
    // leftovers would show in the name list.
    shape->SetDimensionCount(1);
    ASSERT_EQ(shape->WriteToDesc(description), 0);
    EXPECT_EQ(AttributeNames(description), "fixed basetype nDims lBound0 uBound0");
    // An ArrayInfo made without the cache can read a description, as the other tests do, but
    // cannot write one.
    ArrayInfo withoutEnvironment;
    EXPECT_EQ(withoutEnvironment.WriteToDesc(description), -1);
    EXPECT_EQ(shape->WriteToDesc(nullptr), -1);
}

TEST_F(ArrayInfoTest, RefusesDescriptionsThatDoNotNameAShape) {
    struct Case { const char* what; const char* removed; const char* classText; };
    const Case cases[] = {
        {"no basetype", "basetype", nullptr}, {"no dimension count", "nDims", nullptr},
        {"no lower bound", "lBound1", nullptr}, {"no upper bound", "uBound1", nullptr},
        {"no kind of shape", "fixed", nullptr}, {"another class", nullptr, "Form"},
    };
    // Each case starts from a complete description and spoils one thing, so the refusal can be put
    // down to that change alone.
    for (const Case& c : cases) {
        std::unique_ptr<ArrayInfo> shape(Fixed2x3());
        CompDesc* description = Written(*shape);
        // The removal itself has to succeed; a misspelled attribute name would otherwise leave the
        // description whole.
        if (c.removed) { ASSERT_EQ(description->RemoveAttribute(c.removed), 0) << c.what; }
        if (c.classText) description->SetClassText(c.classText);
        ArrayInfo read;
        EXPECT_EQ(read.ReadFromDesc(description), -1) << c.what;
    }
    ArrayInfo read;
    EXPECT_EQ(read.ReadFromDesc(nullptr), -1);

    ArrayInfo constrained(&core.cache);
    constrained.constrained = 1;
    constrained.SetDimensionCount(2);
    CompDesc* description = Written(constrained);
    description->RemoveAttribute("uBndC2");
    EXPECT_EQ(read.ReadFromDesc(description), -1) << "two dimensions need both texts";
}

TEST_F(ArrayInfoTest, ConstrainedWinsOverFixedAndOldClassTextIsAccepted) {
    std::unique_ptr<ArrayInfo> shape(Fixed2x3());
    shape->constrained = 1;
    shape->constrainedBound1 = "n";
    shape->constrainedBound2 = "m";
    CompDesc* description = Written(*shape);   // "fixed" and "constrained" both present
    description->SetClassText("KVARRAY");
    // Both flags are read independently: constrained does not clear bounded, and the older class
    // text counts as an array too.
    ArrayInfo read;
    ASSERT_EQ(read.ReadFromDesc(description), 0);
    EXPECT_EQ(read.constrained, 1);
    EXPECT_EQ(read.bounded, 1);
}

TEST_F(ArrayInfoTest, AttachReadsTheShapeATypeNames) {
    std::unique_ptr<ArrayInfo> shape(Fixed2x3());
    CompDesc* description = Written(*shape);
    ArrayInfo info(&core.cache);
    int16_t isArray = -1;
    // The meaning of the TypeDesc's value depends on its kind: here a description's address, below
    // a scalar type code or the address of a path text.
    TypeDesc local{KvKindLocalComponent, reinterpret_cast<intptr_t>(description)};
    ASSERT_EQ(info.Attach(&local, &isArray), 0);
    EXPECT_EQ(isArray, 1);
    EXPECT_EQ(info.dimensionCount, 2);

    description->SetClassText("Form");
    // The failed call also sets isArray back to 0, overwriting the 1 left by the successful
    // Attach.
    EXPECT_EQ(info.Attach(&local, &isArray), -1);
    EXPECT_EQ(isArray, 0);
    TypeDesc scalar{KvKindScalar, KvTypeLong};
    EXPECT_EQ(info.Attach(&scalar, &isArray), -1);
    TypeDesc path{KvKindRemoteComponent, reinterpret_cast<intptr_t>("Project1.Shape")};
    EXPECT_EQ(info.Attach(&path, &isArray), -1) << "the environment knows no such path";
    EXPECT_EQ(info.Attach(nullptr, &isArray), -1);
}

TEST_F(ArrayInfoTest, DimensionCountKeepsExistingBounds) {
    std::unique_ptr<ArrayInfo> shape(Fixed2x3());
    // Growing appends a 0..0 dimension and leaves the earlier bounds alone.
    shape->SetDimensionCount(3);
    EXPECT_EQ(shape->lowerBounds, (std::vector<int16_t>{0, 1, 0}));
    EXPECT_EQ(shape->upperBounds, (std::vector<int16_t>{1, 3, 0}));
    shape->SetDimensionCount(0);
    EXPECT_TRUE(shape->lowerBounds.empty());
}
