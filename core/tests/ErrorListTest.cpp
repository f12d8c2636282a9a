/*
 * Checks an ErrorList made by the core library: errors go in with a code and two String
 * components, come back through a movable cursor, and are written as text lines to a log file or a
 * dump. The fixture keeps one reference to the list and to each String, so its TearDown can tell
 * whether the list gave everything back. Log and dump are compared with one data file, so both
 * must share a line format. The last test reaches the list through a factory that finds it in the
 * cache.
 */
#include <string>
#include <vector>
#include "CoreLibraryFixture.h"
#include "TestFiles.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/Resource.h"

namespace {
// The rows strain the line layout: a 45-character message for a 40-wide column, sources of 20 and
// 27 characters for a 20-wide one, an empty message, and codes at both ends of the 16-bit range.
struct LogCase {
    const char* message;
    const char* source;
    int16_t code;
};
// Keep in step with data/make_error_log.py, which wrote data/error-log.txt from it.
const LogCase logCases[] = {
    {"Invalid stream", "CompDesc", 5},
    {"The component description could not be loaded", "Collection", -1},
    {"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "ABCDEFGHIJKLMNOPQRST", 0x7FFF},
    {"", "A source longer than twenty", -32768},
    {"Percent %d and %s stay as written", "Error", 1234},
};

std::string ExpectedLog() { return TestFiles::Read(std::string(KV_CORE_TEST_DATA) + "/error-log.txt"); }

struct ErrorListTest : ::testing::Test {
    CoreLibrary core;
    TestFiles files;
    ErrorList* errors = nullptr;
    std::vector<StringValue*> strings;

    void SetUp() override {
        ASSERT_TRUE(core.Loaded());
        errors = core.Create<ErrorList>("Error");
        ASSERT_NE(errors, nullptr);
    }
    void TearDown() override {
        // SetUp may have stopped before errors was set, and TearDown still runs then. The list has
        // to go before the Strings, since its references would keep their counts above 0.
        if (errors) {
            EXPECT_EQ(errors->Release(), 0);
        }
        for (StringValue* s : strings) EXPECT_EQ(s->Release(), 0) << "a String reference was not given back";
    }
    StringValue* Text(const char* text) {
        StringValue* value = core.Create<StringValue>("String");
        value->SetText(text);
        strings.push_back(value);
        return value;
    }
    // C++ leaves the order of the two Text calls open, so either the message or the source may
    // come first in strings.
    KvStatus Add(int16_t code, const char* message, const char* source) {
        return errors->AddError(code, Text(message), Text(source));
    }
    void AddLogCases() {
        for (const LogCase& c : logCases) ASSERT_EQ(Add(c.code, c.message, c.source), 0);
    }
    // The result is a copy, so it stays valid after the value is released. GetText must yield a
    // non-null pointer.
    static std::string TextOf(KvStringBase* value) {
        char* text = nullptr;
        value->GetText(&text);
        return text;
    }
};

struct Walk {
    const char* step;   // first, next or last
    KvStatus status;
    int32_t code;       // expected when status is 0
};

// A step name other than first and next falls through to GetLastError; the test handles "add"
// itself.
KvStatus Step(ErrorList* errors, const char* step, int32_t* code, KvStringBase** message, KvStringBase** source) {
    std::string s(step);
    if (s == "first") return errors->GetFirstError(code, message, source);
    if (s == "next") return errors->GetNextError(code, message, source);
    return errors->GetLastError(code, message, source);
}
}

// The failing calls on the empty list do not use up the start position: after the add, next still
// yields 10. GetLastError moves the cursor too, so the next after it answers -1, while the next
// after first yields 20.
TEST_F(ErrorListTest, CursorWalksTheListAndHandsOutReferences) {
    // On a fresh list the first GetNext starts at the first entry.
    const Walk walk[] = {
        {"first", -1, 0}, {"next", -1, 0}, {"last", -1, 0},
        {"add", 0, 0},
        {"next", 0, 10}, {"next", 0, 20}, {"next", 0, 30}, {"next", -1, 0},
        {"first", 0, 10}, {"last", 0, 30}, {"next", -1, 0}, {"first", 0, 10}, {"next", 0, 20},
    };
    for (const Walk& w : walk) {
        if (std::string(w.step) == "add") {
            for (int16_t code : {10, 20, 30}) Add(code, "message", ("source" + std::to_string(code)).c_str());
            continue;
        }
        int32_t code = 77;
        KvStringBase* message = reinterpret_cast<KvStringBase*>(0x1);
        KvStringBase* source = message;
        // This must be an ASSERT, because after an unexpected failure the code below would call
        // through the 0x1 pointers.
        ASSERT_EQ(Step(errors, w.step, &code, &message, &source), w.status) << w.step;
        if (w.status != 0) {
            EXPECT_EQ(code, 77) << "outputs untouched at the end";
            EXPECT_EQ(message, reinterpret_cast<KvStringBase*>(0x1));
            continue;
        }
        EXPECT_EQ(code, w.code);
        EXPECT_EQ(TextOf(source), "source" + std::to_string(w.code));
        EXPECT_EQ(message->GetRefCount(), 3);   // the test, the list, this caller
        message->Release();
        source->Release();
    }
}

TEST_F(ErrorListTest, ClearReleasesEveryString) {
    Add(1, "one", "src");
    Add(-2, "two", "src");
    EXPECT_EQ(strings[0]->GetRefCount(), 2);
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    ASSERT_EQ(errors->GetLastError(&code, &message, &source), 0);
    EXPECT_EQ(code, -2) << "the 16-bit code is kept sign-extended";
    // The references handed out here must go first, or two of the counts after Clear would be 2.
    message->Release();
    source->Release();
    EXPECT_EQ(errors->Clear(), 0);
    for (StringValue* s : strings) EXPECT_EQ(s->GetRefCount(), 1);
    EXPECT_EQ(errors->GetFirstError(&code, &message, &source), -1);
    EXPECT_EQ(errors->GetNextError(&code, &message, &source), -1);
}

// The file is read while it is still the current log, so a line must be readable as soon as its
// Add returns, without CloseLogFile.
TEST_F(ErrorListTest, LogFileGetsOneFixedColumnLinePerError) {
    std::string log = files.Fresh("errors.log");
    ASSERT_EQ(errors->SetLogFile(log.c_str()), 0);
    ASSERT_TRUE(TestFiles::Exists(log)) << "SetLogFile creates the file";
    AddLogCases();
    EXPECT_EQ(TestFiles::Read(log), ExpectedLog());
}

TEST_F(ErrorListTest, LogFileIsAppendedToNotReplaced) {
    std::string log = files.Fresh("append.log");
    TestFiles::Write(log, "earlier line\r\n");
    ASSERT_EQ(errors->SetLogFile(log.c_str()), 0);
    AddLogCases();
    EXPECT_EQ(TestFiles::Read(log), "earlier line\r\n" + ExpectedLog());
}

TEST_F(ErrorListTest, WriteToFileWritesTheWholeListOverTheFile) {
    AddLogCases();
    std::string out = files.Fresh("dump.txt");
    TestFiles::Write(out, "old content that must go\r\n");
    ASSERT_EQ(errors->WriteToFile(out.c_str()), 0);
    EXPECT_EQ(TestFiles::Read(out), ExpectedLog());
    // The cursor is the caller's: writing the list does not move it.
    EXPECT_EQ(errors->GetNextError(nullptr, nullptr, nullptr), 0);
    // The output pointers are optional: the call above passes three nulls and this one two. 1234
    // is the code of the last row in logCases.
    int32_t code = 0;
    errors->GetLastError(&code, nullptr, nullptr);
    EXPECT_EQ(code, 1234);
}

TEST_F(ErrorListTest, LogFileFailuresLoseOnlyTheLine) {
    std::string missingFolder = files.Fresh("no-such-folder") + "\\errors.log";
    EXPECT_EQ(errors->SetLogFile(missingFolder.c_str()), -1);
    EXPECT_EQ(errors->CloseLogFile(), -1) << "no log file is left set";
    EXPECT_EQ(Add(5, "still listed", "CompDesc"), 0);
    EXPECT_FALSE(TestFiles::Exists(missingFolder));
    EXPECT_EQ(errors->GetFirstError(nullptr, nullptr, nullptr), 0);

    std::string log = files.Fresh("closed.log");
    ASSERT_EQ(errors->SetLogFile(log.c_str()), 0);
    EXPECT_EQ(errors->CloseLogFile(), 0);
    EXPECT_EQ(errors->CloseLogFile(), -1);
    // The file stays empty: SetLogFile created it, and an Add after CloseLogFile writes no line.
    Add(6, "after close", "CompDesc");
    EXPECT_EQ(TestFiles::Read(log), "");
}

TEST_F(ErrorListTest, WriteToFileFailures) {
    std::string empty = files.Fresh("empty.txt");
    TestFiles::Write(empty, "old");
    // The call fails, yet the file is emptied: a -1 does not mean that the old content survived.
    EXPECT_EQ(errors->WriteToFile(empty.c_str()), -1) << "an empty list";
    EXPECT_TRUE(TestFiles::Exists(empty));
    EXPECT_EQ(TestFiles::Read(empty), "");

    // With an entry in the list, the failures below can come only from the path.
    Add(5, "message", "source");
    std::string missingFolder = files.Fresh("absent") + "\\dump.txt";
    EXPECT_EQ(errors->WriteToFile(missingFolder.c_str()), -1);
    EXPECT_EQ(errors->WriteToFile(nullptr), -1);
}

namespace {
// A stand-in for the resource library: formats message `code` as "message <code>: "
// followed by the first argument, a text.
class FakeResource : public Resource {
public:
    KvStatus SetModule(const char*) override { return 0; }
    // Reads the first variable argument as a C string, so a caller must pass one. Output beyond
    // 127 characters is cut.
    KvStatus FormatMessage(int32_t languageId, KvStringBase* out, int16_t code, va_list args) override {
        char text[128];
        snprintf(text, sizeof text, "message %d (%d): %s", code, static_cast<int>(languageId), va_arg(args, const char*));
        return out->SetText(text);
    }
    KvStatus LoadPicture(int32_t, int32_t, intptr_t*) override { return -1; }
};

class Reporter : public KvComponent {};
// These factories live for the whole test run, so what a test sets on them has to be undone.
KvSimpleFactory<FakeResource> resourceFactory("Resource");
KvSimpleFactory<Reporter> reporterFactory("Reporter");
}

TEST_F(ErrorListTest, FactoryReportsFormattedErrorsIntoTheThreadsList) {
    std::string log = files.Fresh("reported.log");
    ASSERT_EQ(errors->SetLogFile(log.c_str()), 0);
    core.Use("String");
    core.cache.factories["RESOURCE"] = &resourceFactory;
    core.cache.shared[ServiceErrorInfo] = errors;
    reporterFactory.SetService(ServiceCache, &core.cache);
    ASSERT_EQ(reporterFactory.Initialize(), 0);

    EXPECT_EQ(reporterFactory.ReportError(0, 17, "CompDesc.dat"), 0);
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    ASSERT_EQ(errors->GetLastError(&code, &message, &source), 0);
    EXPECT_EQ(code, 17);
    EXPECT_EQ(TextOf(message), "message 17 (1033): CompDesc.dat");
    EXPECT_EQ(TextOf(source), "Reporter");
    message->Release();
    source->Release();
    // The message has 31 characters and is padded to 40, Reporter is padded from 8 to 20, and code
    // 17 is written as 8 hex digits, 0x00000011.
    EXPECT_EQ(TestFiles::Read(log), "message 17 (1033): CompDesc.dat         Reporter            0x00000011\r\n");

    EXPECT_EQ(reporterFactory.ClearErrors(), 0);
    EXPECT_EQ(errors->GetFirstError(&code, &message, &source), -1);
    // reporterFactory outlives the fixture and core.cache does not, so its pointer to the cache
    // must be cleared here.
    reporterFactory.Terminate();
    reporterFactory.SetService(ServiceCache, nullptr);
}
