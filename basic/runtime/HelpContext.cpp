// Help-file contexts by keyword: a table sorted without regard to case, searched by
// bisection; a keyword ending in "(" without an entry of its own falls back to the plain
// name when the search stops next to it.
#include <windows.h>
#include <cstring>
#include "kvvb.h"

namespace {

// A row pairs a help keyword with its context number. Only entry 0 carries the id 0, which is also
// what the lookup returns for no match, so a new row needs an id other than 0 to be told apart
// from a miss.
struct HelpEntry {
    // Spelling may mix cases, since both the search and the fallback compare with lstrcmpiA:
    // "BEGINDIALOG" finds "beginDialog". A trailing "(" is part of the keyword, so "date" gives
    // 10925 and "date(" gives 10900.
    const char* keyword;
    uint32_t id;
};

// Index 0 is never probed: the search runs over entries 1 to 279.
const HelpEntry kHelpEntries[] = {
    {"", 0},
    {"abc_contents", 16}, {"abs", 10050}, {"appactivate", 10075}, {"aryfuncs", 30025},
    {"asc", 10100}, {"assert", 10125}, {"atn", 10150}, {"beep", 10175}, {"beginDialog", 10200},
    {"button", 10225}, {"buttongroup", 10250}, {"call", 10275}, {"cancelButton", 10300},
    {"caption", 10325}, {"ccur", 10350}, {"cdbl", 10375}, {"chdir", 10400}, {"chdrive", 10425},
    {"checkbox", 10450}, {"chr", 10475}, {"cint", 10500}, {"classlist", 10525},
    {"clipboard", 10550}, {"clng", 10575}, {"close", 10600}, {"cmpdirects", 30050},
    {"combobox", 10625}, {"command", 10650}, {"compareZEL", 40065}, {"const", 10675},
    {"conventions", 40025}, {"cos", 10700}, {"CreateObject", 10725}, {"csng", 10750},
    {"cstr", 10775}, {"cstrings", 10800}, {"ctlflow", 30075}, {"curdir", 10825}, {"cvar", 10850},
    {"cvdate", 10875}, {"cvtfuncs", 30625}, {"datatypes", 40075}, {"date", 10925},
    {"date(", 10900}, {"dateserial", 10950}, {"datevalue", 10975}, {"day", 11000},
    {"dboxes", 30150}, {"dde", 40225}, {"ddeappreturncode", 11025}, {"ddeexecute", 11050},
    {"ddeinitiate", 11075}, {"ddelist", 30225}, {"ddepoke", 11100}, {"dderequest", 11125},
    {"ddeterminate", 11150}, {"declare", 11175}, {"decls", 30125}, {"defType", 11200},
    {"demos", 60000}, {"DerivedTrigFunctions", 11205}, {"dialog", 11250}, {"dialog(", 11225},
    {"dialogboxes", 40175}, {"dim", 11500}, {"dir", 11750}, {"diskdirfuncs", 30325},
    {"dlgcontrolid", 11775}, {"dlgenable", 11825}, {"dlgenable(", 11800}, {"dlgend", 11850},
    {"dlgfocus", 11900}, {"dlgfocus(", 11875}, {"dlgfuncandstat", 40200}, {"dlgfuncs", 30175},
    {"dlglistboxarray", 11950}, {"dlglistboxarray(", 11925}, {"dlgsetpicture", 11975},
    {"dlgtext", 12025}, {"dlgtext(", 12000}, {"dlgvalue", 12075}, {"dlgvalue(", 12050},
    {"dlgvisible", 12125}, {"dlgvisible(", 12100}, {"do", 12150}, {"doevents", 12175},
    {"dropcombobox", 12200}, {"droplistbox", 12225}, {"dtfuncs", 30100}, {"dynamicarrays", 40125},
    {"dyndlgfuncs", 30200}, {"envfuncs", 30250}, {"environ", 12250}, {"eof", 12275},
    {"erase", 12300}, {"erl", 12325}, {"err", 12375}, {"err(", 12350}, {"errfuncs", 30275},
    {"error", 12400}, {"error(", 12425}, {"errorhandling", 40250}, {"examples", 40060},
    {"exit", 12450}, {"exp", 12475}, {"expressions", 40325}, {"fileattr", 12500},
    {"filecopy", 12525}, {"filedatetime", 12575}, {"filefuncs", 30375}, {"filelen", 12600},
    {"fileslist", 30300}, {"finfuncs", 30450}, {"fix", 12625}, {"for", 12650}, {"format", 12700},
    {"freefile", 12725}, {"funclist", 30000}, {"function", 12750}, {"fv", 12775}, {"get", 12800},
    {"getattr", 12825}, {"getfield", 12875}, {"getobject", 12900}, {"global", 12925},
    {"goto", 12950}, {"groupbox", 12975}, {"helpconventions", 40050}, {"hex", 13000},
    {"hour", 13025}, {"if", 13050}, {"include", 13075}, {"input", 13100}, {"input(", 13125},
    {"inputbox", 13150}, {"instr", 13175}, {"int", 13200}, {"integrator", 40010},
    {"iofuncs", 30400}, {"ipmt", 13225}, {"irr", 13250}, {"is", 13275}, {"isdate", 13300},
    {"isempty", 13325}, {"ismissing", 13350}, {"isnull", 13375}, {"isnumeric", 13400},
    {"kill", 13425}, {"lbound", 13450}, {"lcase", 13475}, {"left", 13500}, {"len", 13525},
    {"let", 13550}, {"like", 13575}, {"line", 13600}, {"listbox", 13625}, {"loc", 13650},
    {"lock", 13675}, {"lof", 13700}, {"log", 13725}, {"lset", 13750}, {"ltrim", 13775},
    {"main_index", 8}, {"mathfunc", 30425}, {"me", 13800}, {"mid", 13850}, {"mid(", 13825},
    {"minute", 13875}, {"mkdir", 13900}, {"month", 13925}, {"msgbox", 13975}, {"msgbox(", 13950},
    {"name", 14000}, {"new", 14025}, {"nocstrings", 14050}, {"nothing", 14075}, {"now", 14100},
    {"npv", 14125}, {"null", 14150}, {"numfuncs", 30475}, {"objectclass", 14175},
    {"objecthandling", 40350}, {"objfuncs", 30525}, {"oct", 14200}, {"odbcfuncs", 30530},
    {"okbutton", 14225}, {"onError", 14275}, {"onGoTo", 14250}, {"open", 14300},
    {"optionBase", 14375}, {"optionbutton", 14325}, {"optioncompare", 14400},
    {"optionexplicit", 14425}, {"optiongroup", 14350}, {"overlist", 40000}, {"passwordbox", 14450},
    {"picture", 14475}, {"pmt", 14500}, {"ppmt", 14525}, {"print", 14550}, {"pushbutton", 14555},
    {"put", 14575}, {"pv", 14600}, {"randomize", 14625}, {"rate", 14650}, {"redim", 14675},
    {"rem", 14700}, {"reset", 14725}, {"resume", 14750}, {"right", 14775}, {"rmdir", 14800},
    {"rnd", 14825}, {"rset", 14850}, {"rtrim", 14875}, {"scrniofuncs", 30550}, {"second", 14900},
    {"seek", 14925}, {"seek(", 14950}, {"select", 14975}, {"sendkeys", 15000}, {"set", 15025},
    {"setattr", 15050}, {"setfield", 15075}, {"sgn", 15100}, {"shell", 15125}, {"sin", 15150},
    {"space", 15175}, {"spc", 15200}, {"sqlclose", 15202}, {"sqlerror", 15204},
    {"sqlexecquery", 15206}, {"sqlgetschema", 15208}, {"sqlopen", 15210}, {"sqlrequest", 15212},
    {"sqlretrieve", 15214}, {"sqlretrievetofile", 15216}, {"sqr", 15225}, {"static", 15250},
    {"staticcombobox", 15275}, {"stop", 15300}, {"str", 15325}, {"strcomp", 15350},
    {"string", 15375}, {"stringfuncs", 30600}, {"stringlist", 30575}, {"sub", 15400},
    {"tab", 15425}, {"tan", 15450}, {"techsupport", 80000}, {"text", 15475}, {"textbox", 15500},
    {"time", 15550}, {"time(", 15525}, {"timer", 15575}, {"timeserial", 15600},
    {"timevalue", 15625}, {"trappableErrors", 15630}, {"trigfuncs", 30500}, {"trim", 15650},
    {"type", 15675}, {"typeconversion", 40100}, {"typeof", 15700}, {"ubound", 15725},
    {"ucase", 15750}, {"unlock", 15760}, {"usererrors", 40300}, {"val", 15775},
    {"variantdatatype", 40150}, {"variantfuncs", 30650}, {"vartype", 15800}, {"versions", 800010},
    {"weekday", 15825}, {"while", 15850}, {"width", 15875}, {"with", 15900}, {"write", 15925},
    {"year", 15950}, {"zelerrors", 40275}, {"ZELvsVB", 40070},
};

// The last index, not the count: the table has 280 rows, and entry 0 is one of them.
constexpr int kLast = static_cast<int>(sizeof kHelpEntries / sizeof kHelpEntries[0]) - 1;
// Stops the build when a row is added or dropped without this number being changed. It checks the
// count only. A new row must also stand at its place in lstrcmpiA order, or the bisection turns
// the wrong way and misses it or its neighbours.
static_assert(kLast == 279);

// An entry that is the keyword without its trailing "(".
bool MatchesWithoutParen(const char* keyword, size_t length, const HelpEntry& entry) {
    // Equal lengths also mean that length is at least 1, so length - 1 below cannot wrap.
    if (strlen(entry.keyword) + 1 != length) return false;
    char plain[64];
    // The terminating NUL takes the place of the dropped "(", so a keyword of 64 characters, 63 of
    // them the name, just fits. A longer one counts as no match.
    if (length > sizeof plain) return false;
    memcpy(plain, keyword, length - 1);
    plain[length - 1] = 0;
    return lstrcmpiA(plain, entry.keyword) == 0;
}

}  // namespace

// Bisects for the exact keyword first, so an entry that has its own "(" wins over the plain name.
// Only after a miss are the two entries around the stopping point tried without the "(". A null,
// empty or unknown keyword gives 0.
extern "C" uint32_t ZelHelpContext(const char* keyword) {
    if (!keyword) return 0;
    int lower = 1, upper = kLast, probe = 1;
    // Each pass leaves the probed entry out of the remaining range, so the loop ends after at most
    // 9 comparisons for 279 entries. On a miss, probe keeps the last index compared, which the
    // fallback needs.
    while (lower <= upper) {
        probe = (lower + upper) / 2;
        int order = lstrcmpiA(keyword, kHelpEntries[probe].keyword);
        if (order == 0) return kHelpEntries[probe].id;
        if (order < 0) upper = probe - 1; else lower = probe + 1;
    }
    size_t length = strlen(keyword);
    // A search that stops on entry 1 gives 0 with no fallback. From here on probe is at least 2,
    // so probe - 1 never reaches the empty entry 0. The length test must come before the last
    // character is read.
    if (probe == 1 || length == 0 || keyword[length - 1] != '(') return 0;
    // The plain name sorts just before the same name with "(", so it is the last probed entry or
    // the one before it, depending on which way the last comparison went. "abs(" is greater than
    // entry 2, "abs", then less than entry 3, "appactivate", and stops there: probe - 1 is "abs"
    // and gives 10050. "asc(" ends on "asc" itself, entry 5, and the next line gives 10100.
    if (MatchesWithoutParen(keyword, length, kHelpEntries[probe - 1])) return kHelpEntries[probe - 1].id;
    if (MatchesWithoutParen(keyword, length, kHelpEntries[probe])) return kHelpEntries[probe].id;
    return 0;
}
