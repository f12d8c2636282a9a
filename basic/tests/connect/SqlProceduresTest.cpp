// Basic programs that query and update a SQLite database through ODBC (Wine's odbc32,
// unixODBC, the SQLite ODBC driver), their answers compared with what the sqlite3 tool
// answered for the same statements when the fixture was made (make-sql-fixture.sh).
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "HostProgramFixture.h"

namespace {

const std::string kFixtures = SQL_FIXTURES;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Expected(const std::string& name) { return Lines(ReadFile(kFixtures + "/" + name + ".expected")); }

// The statements the fixture gave sqlite3, by name: one source for both sides.
std::string Query(const std::string& name) {
    for (const std::string& line : Lines(ReadFile(SQL_QUERIES)))
        if (line.rfind(name + "\t", 0) == 0) return line.substr(name.size() + 1);
    ADD_FAILURE() << "no query " << name;
    return {};
}

// Prints rows 0..rows-1 of a Variant array, columns joined by a tab, a NULL as <null>.
const char* kPrintRows = R"(Sub PrintRows(a() As Variant, nRows As Integer, nCols As Integer)
    Dim r As Integer, k As Integer, s As String
    For r = 0 To nRows - 1
        s = ""
        For k = 0 To nCols - 1
            If k > 0 Then s = s & Chr$(9)
            If IsNull(a(k, r)) Then s = s & "<null>" Else s = s & a(k, r)
        Next k
        Print s
    Next r
End Sub
)";

struct SqlPrograms : HostProgramFixture {
    void SetUp() override {
        StartIn(kFixtures);
        ASSERT_TRUE(CopyFileA((kFixtures + "/people.db").c_str(), Database().c_str(), FALSE))
            << "the sql_fixture test makes " << kFixtures << "/people.db";
    }
    void TearDown() override { Finish({"people.db", "out.txt", "plain.txt"}); }

    std::string Database() const { return folder + "/people.db"; }
    // The driver runs natively, so the database is named by its Unix path.
    std::string ConnectionString() const { return "DRIVER=SQLite3;Database=" + Database(); }

    // MAIN opening the database as c, with the given body.
    std::string Program(const std::string& body, const std::string& helpers = "") const {
        return helpers + "Sub Main\n    Dim c As Variant\n    c = SQLOpen(" + Literal(ConnectionString()) +
               ", prompt:=4)\n" + body + "\nEnd Sub\n";
    }
};

TEST_F(SqlPrograms, RetrieveGivesSqliteRowsWithNullsAndFullFloats) {
    std::vector<std::string> rows = Expected("all_rows");
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(Run(Program(R"(    Dim a(0 To 3, 0 To 10) As Variant
    Print SQLExecQuery(c, )" + Literal(Query("all_rows")) + R"()
    Print SQLRetrieve(c, a, columnNames:=1)
    PrintRows a, 5, 4
    Print SQLClose(c))",
                          kPrintRows)),
              0);
    std::vector<std::string> want = {Numbers({4}), Numbers({4}), "id\tname\tcity\tweight"};
    want.insert(want.end(), rows.begin(), rows.end());
    want.push_back(Numbers({0}));
    EXPECT_EQ(printed, want);
}

TEST_F(SqlPrograms, RetrieveContinuesWhereTheLastCallStopped) {
    // Two rows a call, row numbers in the first column keep counting; the end of the data
    // gives 0 rows and leaves the array empty.
    std::vector<std::string> rows = Expected("all_rows");
    ASSERT_EQ(Run(Program(R"(    Dim a(0 To 2, 0 To 1) As Variant, i As Integer
    Print SQLExecQuery(c, )" + Literal(Query("all_rows")) + R"()
    For i = 1 To 3
        Print SQLRetrieve(c, a, 2, 0, 0, 1)
        PrintRows a, 2, 3
    Next i)",
                          kPrintRows)),
              0);
    auto first = [](const std::string& row) { return row.substr(row.find('\t') + 1, row.find('\t', row.find('\t') + 1) - row.find('\t') - 1); };
    auto line = [&](int number, const std::string& row) {
        return std::to_string(number) + "\t" + row.substr(0, row.find('\t')) + "\t" + first(row);
    };
    std::vector<std::string> want = {Numbers({4}), Numbers({2}), line(1, rows[0]), line(2, rows[1]), Numbers({2}), line(3, rows[2]),
                                     line(4, rows[3]), Numbers({0}), "\t\t", "\t\t"};
    EXPECT_EQ(printed, want);
}

TEST_F(SqlPrograms, UpdateCountsChangedRowsAndTheFileShowsThem) {
    // The update's count and the rows written to a file with ";" between the columns are
    // what sqlite3 answered for the same statements on its own copy.
    std::string out = folder + "/out.txt";
    ASSERT_EQ(Run(Program("    Print SQLExecQuery(c, " + Literal(Query("update")) + ")\n" +
                          "    Print SQLExecQuery(c, " + Literal(Query("all_rows")) + ")\n" +
                          "    Print SQLRetrieveToFile(c, " + Literal(out) + ", 0, \";\")\n" +
                          "    Print SQLClose(c)")),
              0);
    std::vector<std::string> rows = Expected("updated_rows");
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers(Expected("update").at(0)), Numbers({4}), Numbers({long(rows.size())}), Numbers({0})}));
    std::string want;
    for (const auto& row : rows) want += row + "\r\n";
    EXPECT_EQ(ReadFile(out), want);
}

TEST_F(SqlPrograms, FileWithoutDelimiterEndsEveryColumnWithATabAndNamesTheColumns) {
    std::string out = folder + "/plain.txt";
    ASSERT_EQ(Run(Program("    Print SQLExecQuery(c, " + Literal(Query("heavy")) + ")\n" +
                          "    Print SQLRetrieveToFile(c, " + Literal(out) + ", 1)")),
              0);
    std::string want = "name\tweight\t\r\n";
    for (const auto& row : Expected("heavy")) want += row + "\t\r\n";
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({2}), Numbers({long(Expected("heavy").size())})}));
    EXPECT_EQ(ReadFile(out), want);
}

TEST_F(SqlPrograms, RequestOpensQueriesRetrievesAndCloses) {
    ASSERT_EQ(Run(std::string(kPrintRows) + "Sub Main\n    Dim a(0 To 1, 0 To 4) As Variant, s As String\n"
                  "    Print SQLRequest(" + Literal(ConnectionString()) + ", " + Literal(Query("heavy")) +
                  ", s, 4, 0, a)\n    PrintRows a, 1, 2\n    Print Len(s) > 0\nEnd Sub\n"),
              0);
    std::vector<std::string> want = {Numbers({long(Expected("heavy").size())})};
    for (const auto& row : Expected("heavy")) want.push_back(row);
    want.push_back(Numbers({-1}));
    EXPECT_EQ(printed, want);
}

TEST_F(SqlPrograms, SchemaListsTablesAndColumnsAsSqliteDoes) {
    ASSERT_EQ(Run(Program(R"(    Dim t(1 To 9) As Variant, k(0 To 9, 0 To 1) As Variant, i As Integer, n As Integer
    n = SQLGetSchema(c, 4, "", t)
    Print n
    For i = 1 To n
        Print t(i)
    Next i
    n = SQLGetSchema(c, 5, "people", k)
    Print n
    For i = 0 To n
        Print k(i, 0) & Chr$(9) & k(i, 1)
    Next i
    Print SQLGetSchema(c, 2, "", t); SQLGetSchema(c, 4, "", k); SQLGetSchema(c, 15, "", t))")),
              0);
    std::vector<std::string> tables = Expected("tables"), columns = Expected("columns");
    std::vector<std::string> want = {Numbers({long(tables.size())})};
    want.insert(want.end(), tables.begin(), tables.end());
    want.push_back(Numbers({long(columns.size()) - 1}));
    want.insert(want.end(), columns.begin(), columns.end());
    want.push_back(Numbers({-1, -1, -1}));
    EXPECT_EQ(printed, want);
}

// Data sources fill a one-dimensional array from its lower bound; the facts about the
// connection (6 to 14) come from the driver's SQLGetInfo into the first element.
TEST_F(SqlPrograms, SchemaListsDataSourcesAndTheFactsOfTheConnection) {
    ASSERT_EQ(Run(Program(R"(    Dim s(1 To 5) As Variant, z(0 To 4) As Variant, two(0 To 1, 0 To 1) As Variant
    Dim info(0 To 0) As Variant, n As Integer, m As Integer, i As Integer, a As Integer, ok As Integer, dbms As String
    n = SQLGetSchema(c, 1, "", s)
    m = SQLGetSchema(c, 1, "", z)
    For i = 1 To n
        If VarType(s(i)) <> 8 Or Len(s(i)) = 0 Then Print "empty source name"; i
    Next i
    Print n >= 0 And n <= 5; m = n - 1; SQLGetSchema(c, 1, "", two)
    For a = 6 To 14
        info(0) = Empty
        n = SQLGetSchema(c, a, "", info)
        If (n = 0 Or n = 1) And VarType(info(0)) = 8 Then ok = ok + 1
        If a = 9 Then dbms = info(0)
    Next a
    Print ok; dbms; SQLGetSchema(c, 9, "", two); SQLGetSchema(c + 7, 9, "", info))")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({-1, -1, -1}), " 9 SQLite" + Numbers({-1, -1})}));
}

// Values bound to ? markers are data, never statement text: a name holding quotes and
// "; DROP TABLE" is stored and found as typed and the table stays. Null binds NULL; the
// values serve the next statement only; a marker outside 1..255 or an unknown connection
// is refused.
TEST_F(SqlPrograms, BoundValuesAreStoredAsTypedAndServeOneStatement) {
    const std::string hostile = "O'Brien'); DROP TABLE people; --\"";
    ASSERT_EQ(Run(Program(R"b(    Dim a(0 To 2, 0 To 3) As Variant, n As String
    n = )b" + Literal(hostile) + R"b(
    Print SQLBind(c, 1, 9); SQLBind(c, 2, n); SQLBind(c, 3, Null)
    Print SQLExecQuery(c, "INSERT INTO people (id, name, city) VALUES (?, ?, ?)")
    Print SQLBind(c, 1, n)
    Print SQLExecQuery(c, "SELECT id, name, city IS NULL FROM people WHERE name = ?")
    Print SQLRetrieve(c, a)
    PrintRows a, 1, 3
    Print SQLExecQuery(c, "SELECT count(*) FROM people")
    Print SQLRetrieve(c, a); a(0, 0)
    Print SQLExecQuery(c, "SELECT name FROM people WHERE name = ?") <= 0 Or SQLRetrieve(c, a) = 0
    Print SQLBind(c, 0, 1); SQLBind(c, 256, 1); SQLBind(c + 7, 1, 1))b",
                          kPrintRows)),
              0);
    const long rows = long(Expected("all_rows").size());
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({0, 0, 0}), Numbers({1}), Numbers({0}), Numbers({3}), Numbers({1}),
                                                 "9\t" + hostile + "\t1", Numbers({1}),
                                                 Numbers({1}) + std::to_string(rows + 1), Numbers({-1}),
                                                 Numbers({-1, -1, -1})}));
}

// A script names files by their Windows paths; the driver runs natively and opens the
// database all the same, plain or in braces, and a new file is made where the path says.
TEST_F(SqlPrograms, ADatabaseNamedByItsWindowsPathOpensAndAnswers) {
    std::string windowsFolder = "Z:" + folder;
    for (char& c : windowsFolder)
        if (c == '/') c = '\\';
    const std::string made = folder + "/made by windows path.db";
    DeleteFileA(made.c_str());
    ASSERT_EQ(Run(R"(Sub Main
    Dim c As Variant, d As Variant, a(0 To 0, 0 To 0) As Variant
    c = SQLOpen()" + Literal("DRIVER=SQLite3;Database=" + windowsFolder + "\\people.db") + R"(, prompt:=4)
    Print SQLExecQuery(c, "SELECT count(*) FROM people"); SQLRetrieve(c, a); a(0, 0)
    d = SQLOpen()" + Literal("DRIVER=SQLite3;Database={" + windowsFolder + "\\made by windows path.db}") + R"(, prompt:=4)
    Print d > 0; SQLExecQuery(d, "CREATE TABLE t (x TEXT) "); SQLClose(d)
End Sub
)"),
              0);
    const long rows = long(Expected("all_rows").size());
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({1, 1}) + std::to_string(rows), Numbers({-1, 0, 0})}));
    EXPECT_NE(GetFileAttributesA(made.c_str()), INVALID_FILE_ATTRIBUTES) << "the new database is where its path said";
    DeleteFileA(made.c_str());
}

TEST_F(SqlPrograms, FailuresComeBackAsCodesWithTheirDetailsInSqlError) {
    ASSERT_EQ(Run(Program(R"(    Dim e(0 To 4, 0 To 2) As Variant, flat(0 To 2) As Variant
    Print SQLExecQuery(c, "SELECT * FROM nowhere")
    SQLError e
    Print Len(e(0, 0)) = 5; InStr(e(0, 2), "no such table: nowhere") > 0
    Print SQLExecQuery(c + 7, "SELECT 1"); SQLClose(c + 7)
    Print SQLClose(c); SQLClose(c)
    SQLError e
    Print e(0, 0) & "|" & e(0, 1) & "|" & e(0, 2)
    SQLError flat
    Print flat(0))")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({-1}), Numbers({-1, -1}), Numbers({-1, -1}), Numbers({0, -1}),
                                                 "08003|0|Invalid datasource conenction",
                                                 "Array must be 2 dimensions and support 3 fields"}));
}

TEST_F(SqlPrograms, AFailingFetchIsNoRow) {
    // After an update there is no result set: the fetch fails, and no row is made of it
    // (no row number, no values). The driver steps lazily with StepAPI, so a value that
    // overflows while its row is fetched fails that fetch after two good rows.
    ASSERT_EQ(Run(Program(R"(    Dim a(0 To 1, 0 To 9) As Variant, b(0 To 1, 0 To 9) As Variant, d As Variant
    Print SQLExecQuery(c, )" + Literal(Query("update")) + R"()
    Print SQLRetrieve(c, a, 0, 0, 0, 1); IsEmpty(a(0, 0))
    d = SQLOpen()" + Literal(ConnectionString() + ";StepAPI=1") + R"(, prompt:=4)
    Print SQLExecQuery(d, "SELECT id, CASE WHEN id = 3 THEN abs(-9223372036854775808) ELSE name END FROM people ORDER BY id")
    Print SQLRetrieve(d, b)
    PrintRows b, 3, 2)",
                          kPrintRows)),
              0);
    std::vector<std::string> rows = Expected("all_rows");
    auto two = [](const std::string& row) { return row.substr(0, row.find('\t', row.find('\t') + 1)); };
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers(Expected("update").at(0)), Numbers({-1, -1}), Numbers({2}),
                                                 Numbers({-1}), two(rows[0]), two(rows[1]), "\t"}));
}

TEST_F(SqlPrograms, ConnectionTableHoldsFiftyAndReusesClosedNumbers) {
    ASSERT_EQ(Run(R"(Sub Main
    Dim n(1 To 51) As Variant, i As Integer
    For i = 1 To 51
        n(i) = SQLOpen()" + Literal(ConnectionString()) + R"(, prompt:=4)
    Next i
    Print n(1); n(50); n(51)
    Print SQLClose(n(7))
    Print SQLOpen()" + Literal(ConnectionString()) + R"(, prompt:=4)
    Print SQLOpen("DRIVER=NoSuchDriver", prompt:=4)
End Sub
)"),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({1, 50, -1}), Numbers({0}), Numbers({7}), Numbers({-1})}));
}

TEST_F(SqlPrograms, TheHostsSecurityAnswersAreHeld) {
    // Refusing SQL stops SQLOpen with error 70; refusing file changes stops only the file.
    refusedCode = 11;
    ASSERT_EQ(Run(R"(Sub Main
    On Error Resume Next
    Dim c As Variant
    c = SQLOpen()" + Literal(ConnectionString()) + R"(, prompt:=4)
    Print Err; IsEmpty(c)
End Sub
)"),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({70, -1})}));
    refusedCode = 3;
    std::string out = folder + "/out.txt";
    // Print is file output too, so the program shows where it stopped instead.
    EXPECT_EQ(Run(Program("    c = SQLExecQuery(c, " + Literal(Query("all_rows")) + ")\n    c = SQLRetrieveToFile(c, " +
                          Literal(out) + ")")),
              70);
    EXPECT_EQ(errorLine, 5) << "stopped at SQLRetrieveToFile, after SQLOpen and SQLExecQuery ran";
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES) << "no file was written";
}

TEST_F(SqlPrograms, AnInstanceThatEndsClosesItsConnections) {
    // The first instance ends with a connection open; a new one connects and reads again.
    ASSERT_EQ(Run(Program("    Print c")), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({1})}));
    ZelTerminate(instance);
    instance = nullptr;
    StartInstance();
    ASSERT_EQ(Run(Program("    Print c; SQLExecQuery(c, " + Literal(Query("update")) + ")")), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({1, std::stol(Expected("update").at(0))})}));
}

}  // namespace

namespace {

TEST_F(SqlPrograms, LongTextsComeWholeOrAsOutOfStringSpace) {
    // A text of 40,000 characters, past what a String variable holds, and one of 70,001,
    // past the longest string: the first comes whole into the array (as a Variant; made a
    // String it is error 14, never a cut text) and into the file, the second only into the
    // file, the array raising error 14 (the Print of that retrieve is skipped by Resume Next).
    std::string query = Literal("SELECT replace(hex(zeroblob(20000)), '0', 'x'), 'y' || replace(hex(zeroblob(35000)), '0', 'z')");
    std::string out = folder + "/out.txt";
    ASSERT_EQ(Run(Program("    Dim a(0 To 1, 0 To 1) As Variant\n"
                          "    Print SQLExecQuery(c, " + query + ")\n"
                          "    On Error Resume Next\n"
                          "    Print SQLRetrieve(c, a, 1)\n"
                          "    Dim w As Variant, s As String\n"
                          "    w = String$(20000, \"x\")\n"
                          "    w = w & w\n"
                          "    Print Err; a(0, 0) = w\n"
                          "    s = a(0, 0)\n"
                          "    Print Err; Len(s)\n"
                          "    Err = 0\n"
                          "    Print SQLExecQuery(c, " + query + ")\n"
                          "    Print SQLRetrieve(c, a)\n"
                          "    Print Err; IsEmpty(a(1, 0))\n"
                          "    Print SQLExecQuery(c, " + query + ")\n"
                          "    Print SQLRetrieveToFile(c, " + Literal(out) + ", 0, \"|\")")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({2}), Numbers({1}), Numbers({0, -1}), Numbers({14, 0}), Numbers({2}),
                                                 Numbers({14, -1}), Numbers({2}), Numbers({1})}));
    EXPECT_EQ(ReadFile(out), std::string(40000, 'x') + "|y" + std::string(70000, 'z') + "\r\n");
}

}  // namespace
