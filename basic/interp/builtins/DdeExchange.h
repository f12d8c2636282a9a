// The transactions of a DDEML client conversation, carried as DDE messages that this code
// posts from the conversation's client window to the server's and whose answers it takes
// itself. DDEML keeps the conversation (connect, terminate); it never sees a transaction,
// so its record of them cannot take one transaction's answer for another's.
#pragma once
#include <windows.h>
#include <ddeml.h>
#include <string>

namespace dde {

// What came of one transaction.
struct Outcome {
    bool answered = false;          // an answer came within the time-out
    bool accepted = false;          // a request's data, or a positive acknowledgement
    WORD status = 0;                // the acknowledgement's status word (DDE_FACK, DDE_FBUSY, the server's code)
    std::string text;               // a request's text
    UINT error = DMLERR_NO_ERROR;   // what DDEAppReturnCode reports for it
};

// Starts taking the answers of a conversation just connected; false when its windows are gone.
bool Watch(HCONV conversation);
// Gives the conversation's client window back to DDEML, before the conversation ends.
void Unwatch(HCONV conversation);

// Each waits for its answer for up to a second while this thread's DDE messages are served.
Outcome Request(HCONV conversation, const char* item);
Outcome Poke(HCONV conversation, const char* item, const char* data);
Outcome Execute(HCONV conversation, const char* command);

}  // namespace dde
