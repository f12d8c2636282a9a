// The security preferences and trusted hosts dialogs, driven as a user would, over a
// real environment whose kv.ini the test writes and reads back.
#include "DialogDriver.h"
#include "EnvironmentFixture.h"
#include "../src/DialogIds.h"

namespace {
using Rows = std::vector<std::string>;
// Plays a user's steps on the security dialogs and then looks at what was stored. Each test queues
// its steps on the driver, one per window that comes up, and then opens the modal dialog, which
// runs them before it returns. Afterwards Profile and Keys read the kv.ini file, Preference asks
// the running cache, and comparing the whole Ini text shows that nothing was written.
const char* const SecurityCaption = "Elvane Client Security Preferences";

// The entries are chosen for their edge cases. PromptForOverride has no "sec-" prefix and SEC-Caps
// has it in capitals, so neither is listed as an environment. The value "x" is neither allowed nor
// restricted by number. The hosts are out of order, with LOCAL FILES among them, which the dialog
// shows as a check box and not as a row.
const char* const PrefsIni =
    "[prefs]\r\n"
    "sec-Workbench=\r\n"
    "PromptForOverride=0\r\n"
    "sec-OLE=\r\n"
    "SEC-Caps=\r\n"
    "\r\n"
    "[sec-Workbench]\r\n"
    "Access Files=1\r\n"
    "Modify Files=0\r\n"
    "\r\n"
    "[sec-OLE]\r\n"
    "Access Files=x\r\n"
    "Transfer Files=0\r\n"
    "\r\n"
    "[SEC-Caps]\r\n"
    "Access Files=0\r\n"
    "\r\n"
    "[Trusted Hosts]\r\n"
    "zeta.example=\r\n"
    "LOCAL FILES=\r\n"
    "alpha.example=\r\n";

struct SecurityPrefs : ::testing::Test {
    RealEnvironment environment{PrefsIni};
    DialogDriver driver;
    void SetUp() override { ASSERT_TRUE(environment.Ready()); }
    // The steps must be queued before this is called, since ShowSecurityPreferences returns only
    // when the dialog is closed. Its status is 0 for OK, Escape and the system menu alike, so the
    // tests judge the outcome by the stored values.
    void Run() {
        driver.Start();
        EXPECT_EQ(environment.ui->ShowSecurityPreferences(nullptr, 0), 0);
        EXPECT_TRUE(driver.Finished()) << driver.StepsDone();
    }
};
}

TEST_F(SecurityPrefs, ListsSecEnvironmentsAndHighlightsRestrictedActions_EscapeSavesNothing) {
    std::string before = environment.Ini();
    driver.Then(SecurityCaption, [](HWND dialog) {
        EXPECT_EQ(DialogDriver::Rows(dialog, IDC_ENVIRONMENTS), (Rows{"Workbench", "OLE"}));
        EXPECT_EQ(DialogDriver::Rows(dialog, IDC_ACTIONS), (Rows{"Access Files", "Modify Files"}));
        // A highlighted row is a restricted action: "Modify Files=0" is highlighted and "Access
        // Files=1" is not.
        EXPECT_EQ(DialogDriver::HighlightedRows(dialog, IDC_ACTIONS), (Rows{"Modify Files"}));
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROMPT_OVERRIDE), BST_UNCHECKED);
        // Makes a change for Escape to throw away; without it an unchanged file would prove
        // nothing.
        DialogDriver::Highlight(dialog, IDC_ACTIONS, 0, true);
        DialogDriver::Press(dialog, IDCANCEL);
    });
    Run();
    EXPECT_EQ(environment.Ini(), before);
    EXPECT_EQ(environment.Preference("sec-Workbench", "Access Files"), "1");
}

TEST_F(SecurityPrefs, SelectingAnotherEnvironmentSavesTheShownOneAtOnce) {
    driver.Then(SecurityCaption, [](HWND dialog) {
        DialogDriver::Highlight(dialog, IDC_ACTIONS, 0, true);        // restrict Access Files
        // Moves from Workbench to OLE, which stores Workbench's new "Access Files" as 0 before any
        // button is pressed.
        DialogDriver::SelectRow(dialog, IDC_ENVIRONMENTS, 1);
        EXPECT_EQ(DialogDriver::Rows(dialog, IDC_ACTIONS), (Rows{"Access Files", "Transfer Files"}));
        EXPECT_EQ(DialogDriver::HighlightedRows(dialog, IDC_ACTIONS), (Rows{"Transfer Files"}));   // "x" is not "0"
        DialogDriver::Highlight(dialog, IDC_ACTIONS, 0, true);        // not saved: Escape follows
        DialogDriver::Press(dialog, IDCANCEL);
    });
    Run();
    EXPECT_EQ(environment.Profile("sec-Workbench", "Access Files"), "0");
    EXPECT_EQ(environment.Profile("sec-Workbench", "Modify Files"), "0");
    EXPECT_EQ(environment.Preference("sec-Workbench", "Access Files"), "0");
    // OLE was shown and changed but then left by Escape, so its odd value survives in both the
    // file and the cache.
    EXPECT_EQ(environment.Profile("sec-OLE", "Access Files"), "x");
    EXPECT_EQ(environment.Preference("sec-OLE", "Access Files"), "x");
    EXPECT_EQ(environment.Profile("SEC-Caps", "Access Files"), "0");
}

TEST_F(SecurityPrefs, OkWritesEveryShownActionAndThePromptSetting) {
    driver.Then(SecurityCaption, [](HWND dialog) {
        // Taking the highlight away turns the stored 0 into 1; "Access Files" is not touched and
        // is written as the 1 it was.
        DialogDriver::Highlight(dialog, IDC_ACTIONS, 1, false);       // allow Modify Files
        CheckDlgButton(dialog, IDC_PROMPT_OVERRIDE, BST_CHECKED);
        DialogDriver::Press(dialog, IDOK);
    });
    Run();
    EXPECT_EQ(environment.Profile("sec-Workbench", "Access Files"), "1");
    EXPECT_EQ(environment.Profile("sec-Workbench", "Modify Files"), "1");
    EXPECT_EQ(environment.Preference("sec-Workbench", "Modify Files"), "1");
    EXPECT_EQ(environment.Profile("prefs", "PromptForOverride"), "1");
    int16_t prompt = 0;
    // Asks the cache and not the file, so the new setting must hold in the running environment
    // too.
    environment.cache->GetPromptForOverride(&prompt);
    EXPECT_EQ(prompt, 1);
}

TEST_F(SecurityPrefs, CloseFromTheSystemMenuSavesTheShownEnvironment) {
    driver.Then(SecurityCaption, [](HWND dialog) {
        DialogDriver::Highlight(dialog, IDC_ACTIONS, 0, true);
        // Posted and not sent, so this step returns before the dialog handles the close. Unlike
        // Escape, this way of closing saves.
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    Run();
    EXPECT_EQ(environment.Profile("sec-Workbench", "Access Files"), "0");
    EXPECT_EQ(environment.Preference("sec-Workbench", "Access Files"), "0");
}

TEST_F(SecurityPrefs, SafeServersEditsTheTrustedHostsSectionOnOk) {
    driver.Then(SecurityCaption, [](HWND dialog) { DialogDriver::Press(dialog, IDC_SAFE_SERVERS); })
        .Then("Safe Servers", [](HWND dialog) {
            // The rows are sorted, although the file names zeta before alpha.
            EXPECT_EQ(DialogDriver::Rows(dialog, IDC_HOSTS), (Rows{"alpha.example", "zeta.example"}));
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_TRUST_LOCAL), BST_CHECKED);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_HOST_ADD)));
            DialogDriver::Type(dialog, IDC_HOST_NAME, "beta.example");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_HOST_ADD)));
            DialogDriver::Click(dialog, IDC_HOST_ADD);
            // Adding a host empties the name box, and with no name the Add button goes off again.
            EXPECT_EQ(DialogDriver::Text(GetDlgItem(dialog, IDC_HOST_NAME)), "");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_HOST_ADD)));
            DialogDriver::Type(dialog, IDC_HOST_NAME, "alpha.example");
            DialogDriver::Click(dialog, IDC_HOST_ADD);
            // The list accepts a host twice. Since a host is stored as a key, the two alpha rows
            // end up as one key in the section.
            EXPECT_EQ(DialogDriver::Rows(dialog, IDC_HOSTS),
                      (Rows{"alpha.example", "alpha.example", "beta.example", "zeta.example"}));
            DialogDriver::Highlight(dialog, IDC_HOSTS, 3, true);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_HOST_REMOVE)));
            DialogDriver::Click(dialog, IDC_HOST_REMOVE);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_HOST_REMOVE)));
            CheckDlgButton(dialog, IDC_TRUST_LOCAL, BST_UNCHECKED);
            DialogDriver::Press(dialog, IDOK);
        })
        .Then(SecurityCaption, [](HWND dialog) { DialogDriver::Press(dialog, IDCANCEL); });
    Run();
    // Four rows less zeta leave alpha, alpha and beta, which make two keys; LOCAL FILES is gone
    // with its check mark. Cancelling the outer dialog afterwards does not undo this, because Safe
    // Servers stored it on its own OK.
    EXPECT_EQ(environment.Keys("Trusted Hosts"), (Rows{"alpha.example", "beta.example"}));
}

TEST_F(SecurityPrefs, SafeServersRemovesEveryHighlightedRowAndCancelWritesNothing) {
    std::string before = environment.Ini();
    driver.Then(SecurityCaption, [](HWND dialog) { DialogDriver::Press(dialog, IDC_SAFE_SERVERS); })
        .Then("Safe Servers", [](HWND dialog) {
            for (const char* host : {"c", "d", "e"}) {
                DialogDriver::Type(dialog, IDC_HOST_NAME, host);
                DialogDriver::Click(dialog, IDC_HOST_ADD);
            }
            // The rows are now alpha, c, d, e, zeta, so 0, 2 and 4 are alpha, d and zeta. Only c
            // and e may stay, which fails if removing one row shifts the ones still to be removed.
            for (int row : {0, 2, 4}) DialogDriver::Highlight(dialog, IDC_HOSTS, row, true);
            DialogDriver::Click(dialog, IDC_HOST_REMOVE);
            EXPECT_EQ(DialogDriver::Rows(dialog, IDC_HOSTS), (Rows{"c", "e"}));
            DialogDriver::Press(dialog, IDCANCEL);
        })
        .Then(SecurityCaption, [](HWND dialog) { DialogDriver::Press(dialog, IDCANCEL); });
    Run();
    EXPECT_EQ(environment.Ini(), before);
}

TEST(SecurityPrefsEmpty, OkWithAnEmptyTrustedListLeavesTheSectionWithoutKeys) {
    // OLE is listed in the preferences but has no section of its own, and the trusted list holds a
    // single host to remove.
    RealEnvironment environment("[prefs]\r\nsec-OLE=\r\n\r\n[Trusted Hosts]\r\nhost=\r\n");
    ASSERT_TRUE(environment.Ready());
    DialogDriver driver;
    driver.Then(SecurityCaption, [](HWND dialog) { DialogDriver::Press(dialog, IDC_SAFE_SERVERS); })
        .Then("Safe Servers", [](HWND dialog) {
            DialogDriver::Highlight(dialog, IDC_HOSTS, 0, true);
            DialogDriver::Click(dialog, IDC_HOST_REMOVE);
            DialogDriver::Press(dialog, IDOK);
        })
        .Then(SecurityCaption, [](HWND dialog) {
            EXPECT_EQ(DialogDriver::Rows(dialog, IDC_ENVIRONMENTS), (Rows{"OLE"}));
            // With no section to read, the environment has no actions, and OK must still work on
            // the empty list.
            EXPECT_EQ(DialogDriver::Rows(dialog, IDC_ACTIONS), Rows{});
            DialogDriver::Press(dialog, IDOK);
        });
    driver.Start();
    EXPECT_EQ(environment.ui->ShowSecurityPreferences(nullptr, 1), 0);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(environment.Keys("Trusted Hosts"), Rows{});
    // The file had no such key at the start: OK writes the unchecked box as 0 instead of leaving
    // the key out.
    EXPECT_EQ(environment.Profile("prefs", "PromptForOverride"), "0");
}
