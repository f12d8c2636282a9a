// The shape checksums: the CRC-32 itself against Python's zlib (which applies the final
// inversion this engine leaves out), and what the compiler stores for procedures and records.
#include <gtest/gtest.h>
#include "CompileFixture.h"
#include "DataTypes.h"
#include "TypeChecksums.h"

namespace {

// The checks call Crc32Update straight from kCrcStart, so they pin the raw register. Since zlib
// inverts its result at the end, the complement of zlib's value is expected here.
TEST(TypeChecksums, CrcIsTheReflectedCrc32WithoutItsFinalInversion) {
    // python3 -c "import zlib; print(hex(zlib.crc32(b'abc')), hex(zlib.crc32(b'123456789')))"
    // gives 0x352441c2 0xcbf43926; the engine keeps their complements.
    EXPECT_EQ(checksums::Crc32Update(checksums::kCrcStart, "abc", 3), ~0x352441C2u);
    EXPECT_EQ(checksums::Crc32Update(checksums::kCrcStart, "123456789", 9), ~0xCBF43926u);
    // The same sum as the first check with the complement written out: 0x352441C2 inverted byte by
    // byte is CA DB BE 3D.
    EXPECT_EQ(checksums::Crc32Update(checksums::kCrcStart, "abc", 3), 0xCADBBE3Du);
}

TEST(TypeChecksums, ConstantsAndTypesCodeWhatTheyHold) {
    // Both values are two bytes long, so the first check can differ by content alone. The second
    // passes the same two bytes under another type code, which shows that the code enters the sum
    // too.
    int16_t one = 1, two = 2;
    EXPECT_NE(checksums::ComputeConstantCrc(kDtInteger, &one, 2), checksums::ComputeConstantCrc(kDtInteger, &two, 2));
    EXPECT_NE(checksums::ComputeConstantCrc(kDtInteger, &one, 2), checksums::ComputeConstantCrc(kDtLong, &one, 2));
    // ComputeTypeCrc asks this interface about records and classes. The types below name neither,
    // so empty answers are enough.
    struct NoTypes : checksums::TypeFacts {
        std::string RecordName(uint32_t) const override { return {}; }
        std::vector<uint32_t> RecordFieldTypes(uint32_t) const override { return {}; }
        std::string ClassName(uint32_t) const override { return {}; }
    } none;
    EXPECT_NE(checksums::ComputeTypeCrc(kDtString, none), checksums::ComputeTypeCrc(kDtVariant, none));
    // A fixed string carries its length above bit 15 of the type word: 4u << 16 is 0x40000 and 5u
    // << 16 is 0x50000. Two lengths must give two checksums.
    EXPECT_NE(checksums::ComputeTypeCrc(kDtFixedString | (4u << 16), none),
              checksums::ComputeTypeCrc(kDtFixedString | (5u << 16), none));
    EXPECT_NE(checksums::ComputeTypeCrc(kDtLong, none), checksums::ComputeTypeCrc(kDtLong | kDtByValue, none));
}

struct StoredChecksums : CompileFixture {
    // The name is compared with its exact letter case, so a caller must spell it as the source
    // does. A missing name fails the test and yields 0.
    uint32_t ProcedureCrc(const std::string& source, const std::string& name) {
        EXPECT_EQ(Compile(source), 0) << MessagesText();
        image::ModuleImage m = Image();
        for (size_t i = 0; i < m.procedureNames.size(); ++i)
            if (m.procedureNames[i] == name) return m.procedures[i].prototypeCrc;
        ADD_FAILURE() << "no procedure " << name;
        return 0;
    }
    uint32_t RecordCrc(const std::string& source) {
        EXPECT_EQ(Compile(source), 0) << MessagesText();
        image::ModuleImage m = Image();
        EXPECT_FALSE(m.typeRecords.empty());
        if (m.typeRecords.empty() || m.typeRecords[0].size() < 12) return 0;
        const auto& r = m.typeRecords[0];
        // The checksum is read from bytes 8 to 11, low byte first: 3D BE DB CA would give
        // 0xCADBBE3D.
        return uint32_t(r[8]) | uint32_t(r[9]) << 8 | uint32_t(r[10]) << 16 | uint32_t(r[11]) << 24;
    }
};

TEST_F(StoredChecksums, PrototypesDifferByResultTypeAndParametersNotByLetterCase) {
    uint32_t asLong = ProcedureCrc("Function F(a As Integer) As Long\r\nEnd Function\r\n", "F");
    uint32_t asDouble = ProcedureCrc("Function F(a As Integer) As Double\r\nEnd Function\r\n", "F");
    uint32_t otherParameter = ProcedureCrc("Function F(a As String) As Long\r\nEnd Function\r\n", "F");
    uint32_t otherCase = ProcedureCrc("Function f(b As Integer) As Long\r\nEnd Function\r\n", "f");
    // Zero is also what the helper returns for a missing procedure, so it is ruled out before the
    // comparisons.
    EXPECT_NE(asLong, 0u);
    EXPECT_NE(asLong, asDouble);
    EXPECT_NE(asLong, otherParameter);
    EXPECT_EQ(asLong, otherCase);   // parameter names are not part of the shape
}

TEST_F(StoredChecksums, RecordsKeepTheirChecksumAcrossRenamedFieldsButNotChangedTypes) {
    uint32_t base = RecordCrc("Type Pair\r\na As Integer\r\nb As String * 3\r\nEnd Type\r\n");
    EXPECT_NE(base, 0u);
    // The type's letter case and both field names change here, while the field types and their
    // order stay the same.
    EXPECT_EQ(base, RecordCrc("Type PAIR\r\nx As Integer\r\ny As String * 3\r\nEnd Type\r\n"));
    EXPECT_NE(base, RecordCrc("Type Pair\r\na As Long\r\nb As String * 3\r\nEnd Type\r\n"));
    EXPECT_NE(base, RecordCrc("Type Pair\r\na As Integer\r\nb As String * 4\r\nEnd Type\r\n"));
}

}  // namespace
